// Logging contacts with Alt-L, Del and the exit confirmation, run through the command
// table; DORV.LOG checked byte for byte, its failures with nothing lost.
#include "dorv777/log/station_log.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "dorv777/link/tono_commands.h"
#include "dorv777/station/contact.h"
#include "dorv777/station/log_entry.h"
#include "dorv777/station/program_flags.h"
#include "dorv777/station/settings.h"
#include "tests/dorv777/core_test_support.h"
#include "tests/dorv777/log/log_test_support.h"

namespace {

using harness::key::Char;

constexpr uint64_t kMinute_ms = 60'000;

// The casts are needed because brace initialisation refuses to narrow a uint16_t to a byte. The
// weekday is taken as given and not worked out from the date, so a caller must pass the two in
// agreement.
harness::Options At(uint16_t year, uint16_t month, uint16_t day, uint16_t weekday, uint8_t hour,
                    uint8_t minute) {
  harness::Options options;
  options.start_time = {year,
                        static_cast<uint8_t>(month),
                        static_cast<uint8_t>(day),
                        static_cast<uint8_t>(weekday),
                        hour,
                        minute,
                        0,
                        0};
  return options;
}

// Fills the contact directly instead of typing it in. It is called after StartCommandLoop
// throughout, so the start of the program cannot wipe it. The ARQ code is never empty, which lets
// a test see that clearing the contact reaches it too.
void SetContact(const char* call, const char* name) {
  dorv::contact().HisCall = call;
  dorv::contact().HisName = name;
  dorv::contact().HisArqCode = "KXYZ";
}

std::string Row25(const harness::Pc& pc) {
  return pc.Row(25);
}

TEST(StationLogTest, ContactOverMidnightInUtcAppendedByteForByte) {
  struct Case {
    // Hours added to the local clock to get UTC: 18:58 with 5 gives 23:58 on the same day, with 6
    // it gives 00:58 on the next, hence 03/04/89 in the third case.
    int16_t utc_offset;
    uint8_t local_hour;
    uint16_t local_day;
    // The date is the UTC date of the opening. In the first two cases the contact ends at 00:07 on
    // the 4th, yet the line says 03/03/89.
    std::string line;
  };
  // The local clock at 23:58, or at 18:58 five hours behind UTC, on 3 March 1989; nine
  // minutes later the contact ends after midnight UTC.
  const std::vector<Case> cases = {
      {0, 23, 3, " 03/03/89 - 2358 to 0007 UTC - RTTY  - Call: K9XYZ        - Op: JOE\r\n"},
      {5, 18, 3, " 03/03/89 - 2358 to 0007 UTC - RTTY  - Call: K9XYZ        - Op: JOE\r\n"},
      {6, 18, 3, " 03/04/89 - 0058 to 0107 UTC - RTTY  - Call: K9XYZ        - Op: JOE\r\n"},
  };
  for (const Case& c : cases) {
    harness::Pc pc(At(1989, 3, c.local_day, 5, c.local_hour, 58));
    // With a USERDATA directory on the drive the log is kept there; the tests without one find
    // DORV.LOG in the root.
    pc.WriteFile("USERDATA/OLD.TXT", "");
    // The older line shows that the log is appended to and not written afresh.
    pc.WriteFile("USERDATA/DORV.LOG", " an older line\r\n");
    logtest::StartCommandLoop(pc);
    dorv::Settings().UtcOffset = c.utc_offset;
    SetContact("K9XYZ", "JOE");
    pc.Alt('l');
    pc.RunMs(50);
    EXPECT_EQ(logtest::LogField(pc), "Log");
    pc.RunMs(9 * kMinute_ms);
    pc.Alt('l');
    pc.RunMs(50);
    EXPECT_EQ(pc.ReadFile("USERDATA/DORV.LOG"), " an older line\r\n" + c.line)
        << "offset " << c.utc_offset;
    EXPECT_EQ(logtest::LogField(pc), "---");
    EXPECT_TRUE(dorv::contact().HisCall.empty());
    EXPECT_TRUE(dorv::contact().HisName.empty());
    EXPECT_TRUE(dorv::contact().HisArqCode.empty());
    EXPECT_NE(pc.Row(16).find("His Call"), std::string::npos) << "the call field is redrawn";
  }
}

TEST(StationLogTest, TheCallAtTheEndAndTheModeOfTheOpening) {
  harness::Pc pc(At(1991, 1, 1, 2, 12, 0));
  logtest::StartCommandLoop(pc);
  dorv::Settings().TonoMode = dorv::kAmtor;
  SetContact("K9XYZ", "");
  pc.Alt('l');
  pc.RunMs(50);
  // Mode, call and name all change while the entry is open. The line must show AMTOR, noted at the
  // opening, but W1AW and HIRAM, read when the entry is shut.
  dorv::Settings().TonoMode = dorv::kCw;
  dorv::contact().HisCall = "W1AW";
  dorv::contact().HisName = "HIRAM";
  pc.RunMs(kMinute_ms);
  pc.Alt('l');
  pc.RunMs(50);
  EXPECT_EQ(pc.ReadFile("DORV.LOG"),
            " 01/01/91 - 1200 to 1201 UTC - AMTOR - Call: W1AW         - Op: HIRAM\r\n");
}

TEST(StationLogTest, AltLWithoutATransmittingModeOrACall) {
  for (uint8_t mode : {dorv::kAuto, dorv::kAmtorL, dorv::kBitInv}) {
    harness::Pc pc;
    logtest::StartCommandLoop(pc);
    dorv::Settings().TonoMode = mode;
    SetContact("K9XYZ", "JOE");
    // Tones are counted from here, so sounds made during the start do not count as error beeps.
    const std::size_t tones = pc.tones().size();
    pc.Alt('l');
    pc.RunMs(300);
    EXPECT_FALSE(dorv::LogEntryOpen()) << "mode " << int(mode);
    EXPECT_EQ(coretest::ErrorBeepsSince(pc, tones), 0) << "mode " << int(mode);
    EXPECT_EQ(logtest::LogField(pc), "---");
  }
  // The second half shuts an entry instead of opening one. The mode is left at its start value,
  // which does allow an entry, and the call is emptied only after the opening. Unlike the refusals
  // above, this one beeps.
  harness::Pc pc;
  logtest::StartCommandLoop(pc);
  SetContact("K9XYZ", "JOE");
  pc.Alt('l');
  pc.RunMs(50);
  ASSERT_TRUE(dorv::LogEntryOpen());
  dorv::contact().HisCall.Clear();
  const std::size_t tones = pc.tones().size();
  pc.Alt('l');
  pc.RunMs(300);
  EXPECT_FALSE(dorv::LogEntryOpen()) << "Alt-L with no call discards the entry";
  EXPECT_EQ(coretest::ErrorBeepsSince(pc, tones), 1);
  EXPECT_EQ(logtest::LogField(pc), "---");
  EXPECT_FALSE(pc.FileExists("DORV.LOG"));
}

TEST(StationLogTest, TheLogQuestionOfDel) {
  // Esc takes back the Del itself, so entry and contact both stay. N and Y both close the entry
  // and clear the contact; they differ in whether the line is written. call_kept stands for the
  // name as well.
  struct Case {
    uint16_t answer;
    bool written;
    bool entry_open;
    bool call_kept;
  };
  const std::vector<Case> cases = {
      {harness::key::kEsc, false, true, true},
      {Char('n'), false, false, false},
      {Char('y'), true, false, false},
      {harness::key::kEnter, true, false, false},  // Yes is the default
  };
  for (const Case& c : cases) {
    harness::Pc pc;
    logtest::StartCommandLoop(pc);
    SetContact("K9XYZ", "JOE");
    pc.Alt('l');
    pc.RunMs(50);
    pc.Del();
    pc.RunMs(50);
    EXPECT_NE(Row25(pc).find("Log K9XYZ (Y/N)? "), std::string::npos) << Row25(pc);
    pc.Key(c.answer);
    pc.RunMs(50);
    EXPECT_EQ(pc.FileExists("DORV.LOG"), c.written) << c.answer;
    EXPECT_EQ(dorv::LogEntryOpen(), c.entry_open) << c.answer;
    EXPECT_EQ(logtest::LogField(pc), c.entry_open ? "Log" : "---") << c.answer;
    EXPECT_EQ(dorv::contact().HisCall == "K9XYZ", c.call_kept) << c.answer;
    EXPECT_EQ(dorv::contact().HisName == "JOE", c.call_kept) << c.answer;
  }
}

// The question depends on an open entry, not on a filled-in call: here there is a call but nothing
// to log, so Del clears at once.
TEST(StationLogTest, DelWithNoEntryOpenClearsTheContactWithoutAsking) {
  harness::Pc pc;
  logtest::StartCommandLoop(pc);
  SetContact("K9XYZ", "JOE");
  pc.Del();
  pc.RunMs(50);
  EXPECT_EQ(Row25(pc).find("(Y/N)"), std::string::npos);
  EXPECT_TRUE(dorv::contact().HisCall.empty());
  EXPECT_TRUE(dorv::contact().HisArqCode.empty());
}

// The log question comes after the exit question, so a confirmed exit needs two answers. A
// declined exit must leave the entry open, because the same entry is offered at the second Alt-Q.
TEST(StationLogTest, TheExitOffersTheOpenEntryOnceConfirmed) {
  harness::Pc pc;
  logtest::StartCommandLoop(pc);
  SetContact("K9XYZ", "JOE");
  pc.Alt('l');
  pc.RunMs(50);
  pc.Alt('q');
  pc.RunMs(50);
  pc.Type("n");  // the exit declined: no question
  pc.RunMs(50);
  EXPECT_EQ(Row25(pc).find("(Y/N)"), std::string::npos);
  EXPECT_TRUE(dorv::LogEntryOpen());
  pc.Alt('q');
  pc.RunMs(50);
  pc.Type("y");
  pc.RunMs(50);
  EXPECT_NE(Row25(pc).find("Log K9XYZ (Y/N)? "), std::string::npos) << Row25(pc);
  pc.Type("y");
  pc.RunMs(50);
  EXPECT_TRUE(dorv::QuitRequested());
  EXPECT_NE(pc.ReadFile("DORV.LOG").find("K9XYZ"), std::string::npos);
}

// The failure paths: the error is shown, the entry and the contact stay, DORV.LOG holds
// only whole lines, and the next Alt-L writes the contact once.
class LogWriteFailureTest : public ::testing::Test {
 protected:
  void OpenEntry() {
    logtest::StartCommandLoop(pc_);
    SetContact("K9XYZ", "JOE");
    pc_.Alt('l');
    pc_.RunMs(50);
  }
  // The message is looked for after 100 ms, while it is on show. The further 2500 ms let it run
  // out, so that the Alt-L of the retry reaches the command loop and not the error display.
  void ShutAndExpectNothingLost(const std::string& before, const char* message) {
    pc_.Alt('l');
    pc_.RunMs(100);
    EXPECT_NE(Row25(pc_).find(message), std::string::npos) << Row25(pc_);
    pc_.RunMs(2500);
    EXPECT_EQ(pc_.ReadFile("DORV.LOG"), before);
    EXPECT_TRUE(dorv::LogEntryOpen());
    EXPECT_EQ(logtest::LogField(pc_), "Log");
    EXPECT_EQ(dorv::contact().HisCall, "K9XYZ");
    EXPECT_EQ(dorv::contact().HisName, "JOE");
  }
  // The retry comes within seconds of the opening at 12:00, so both times read 1200. An exact
  // match of all that follows the old content also rules out a second copy of the line or a
  // leftover piece of the failed one.
  void ShutAndExpectOneLine(const std::string& before) {
    pc_.Alt('l');
    pc_.RunMs(100);
    const std::string after = pc_.ReadFile("DORV.LOG");
    // Must stop the check on failure: with a log shorter than before, the substr below would throw
    // out_of_range.
    ASSERT_EQ(after.substr(0, before.size()), before);
    EXPECT_EQ(after.substr(before.size()),
              " 01/01/91 - 1200 to 1200 UTC - RTTY  - Call: K9XYZ        - Op: JOE\r\n");
    EXPECT_FALSE(dorv::LogEntryOpen());
  }
  // The path on the host, needed for chmod; WriteFile and ReadFile take names relative to the
  // scripted drive.
  std::string LogPath() const { return pc_.drive_c() + "/DORV.LOG"; }
  harness::Pc pc_;
};

TEST_F(LogWriteFailureTest, AReadOnlyLog) {
  const std::string before = " an older line\r\n";
  pc_.WriteFile("DORV.LOG", before);
  ::chmod(LogPath().c_str(), 0444);
  // The entry opens although the log is already read-only: the file is not needed until the entry
  // is shut.
  OpenEntry();
  ShutAndExpectNothingLost(before, "File access denied");
  ::chmod(LogPath().c_str(), 0644);
  ShutAndExpectOneLine(before);
}

TEST_F(LogWriteFailureTest, AFullDisk) {
  const std::string before = std::string(1000, 'x') + "\r\n";
  pc_.WriteFile("DORV.LOG", before);
  OpenEntry();
  // The disk takes 30 bytes more: the line would be cut short.
  std::signal(SIGXFSZ, SIG_IGN);
  // With SIGXFSZ ignored, a write past the file size limit fails with an error instead of ending
  // the test process.
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit full = saved;
  // The old content is 1002 bytes, so the limit is 1032, while the new line of 69 bytes would need
  // 1071. Only the soft limit is lowered, since an unprivileged process could not raise the hard
  // one again.
  full.rlim_cur = before.size() + 30;
  ::setrlimit(RLIMIT_FSIZE, &full);
  // The steps of ShutAndExpectNothingLost are written out here because the limit holds for the
  // whole process, test output included, and has to be lifted right after the failed write.
  pc_.Alt('l');
  pc_.RunMs(100);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_NE(Row25(pc_).find("Disk full"), std::string::npos) << Row25(pc_);
  pc_.RunMs(2500);
  EXPECT_EQ(pc_.ReadFile("DORV.LOG"), before) << "the part written is cut off again";
  EXPECT_TRUE(dorv::LogEntryOpen());
  EXPECT_EQ(dorv::contact().HisCall, "K9XYZ");
  ShutAndExpectOneLine(before);
}

TEST_F(LogWriteFailureTest, YesToTheQuestionKeepsTheContactWhenTheLogCannotBeWritten) {
  // The file has to exist for chmod to make it read-only; being empty, it must hold exactly one
  // line at the end.
  pc_.WriteFile("DORV.LOG", "");
  ::chmod(LogPath().c_str(), 0444);
  OpenEntry();
  pc_.Del();
  pc_.RunMs(50);
  pc_.Type("y");
  pc_.RunMs(2500);
  EXPECT_TRUE(dorv::LogEntryOpen());
  EXPECT_EQ(dorv::contact().HisCall, "K9XYZ") << "the next Alt-L still has a call to log";
  ::chmod(LogPath().c_str(), 0644);
  ShutAndExpectOneLine("");
}

}  // namespace
