// Sending a disk file: what goes on the line, and the files that cannot be sent.
#include "dorv777/canned/disk_file_send.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "dorv777/station/directories.h"
#include "dorv777/ui/entry_fields.h"
#include "tests/dorv777/canned/canned_test_support.h"
#include "tests/dorv777/program_under_test.h"

namespace {

using cannedtest::OnLine;

// Sends SEND.TXT in ASCII (no upper-casing) with the link transmitting.
std::string SendFile(harness::Pc& pc, const std::string& contents, uint64_t max_us = 60'000'000) {
  pc.WriteFile("SEND.TXT", contents);
  linktest::RunScenario(
      pc,
      [] {
        cannedtest::SetStation(dorv::kAscii);
        dorv::SetReceiveState(false);
        dorv::SendFileName() = "C:\\SEND.TXT";
        dorv::SendDiskFile();
        cannedtest::DrainTypeAhead();
      },
      max_us);
  return OnLine(pc);
}

TEST(DiskFileSendTest, LineEndsKeptTabsDroppedAndOneMoreCrAtTheEnd) {
  struct {
    const char* name;
    std::string file;
    std::string line;
  } cases[] = {
      {"tabs dropped, a final line end gives an empty line", "A\tB\r\nC D\r\n",
       "<CR><LF>AB<CR><LF>C D<CR><LF><CR><LF>"},
      {"no final line end still ends with CR", "XYZ", "<CR><LF>XYZ<CR><LF>"},
      {"an empty file sends CR twice", "", "<CR><LF><CR><LF>"},
      {"Ctrl-Z ends a text file",
       "AB\x1A"
       "CD",
       "<CR><LF>AB<CR><LF>"},
  };
  for (const auto& c : cases) {
    harness::Pc pc;
    EXPECT_EQ(SendFile(pc, c.file), c.line) << c.name;
  }
}

TEST(DiskFileSendTest, EveryByteValueWithoutLineEndsSendsOnlyThePrintables) {
  std::string file;
  for (int b = 0; b < 256; ++b) {
    if (b != '\r' && b != 0x1A) file += static_cast<char>(b);
  }
  harness::Pc pc;
  SendFile(pc, file);
  std::string printable, sent;
  for (int b = 32; b <= 126; ++b) printable += static_cast<char>(b);
  for (const auto& s : pc.line().sent()) {
    if (s.byte != '\r' && s.byte != '\n') sent += static_cast<char>(s.byte);
  }
  EXPECT_EQ(sent, printable) << "in order, nothing else (line ends come from the window's wrap)";
}

TEST(DiskFileSendTest, AFileFarLargerThanTheTypeAheadBufferGoesOutCompleteUnderCts) {
  std::string file, expected = "<CR><LF>";
  for (int i = 0; i < 220; ++i) {
    const std::string line = "LINE " + std::to_string(i) + " THE QUICK BROWN FOX";
    file += line + "\r\n";
    expected += line + "<CR><LF>";
  }
  expected += "<CR><LF>";
  ASSERT_GT(file.size(), 2u * 3000);
  harness::Pc pc;
  // The unit holds the PC off now and then.
  for (uint64_t t_ms = 1000; t_ms < 200'000; t_ms += 2000) {
    pc.line().SetCtsAt(t_ms * 1000, false);
    pc.line().SetCtsAt((t_ms + 700) * 1000, true);
  }
  const std::string sent = SendFile(pc, file, 300'000'000);
  EXPECT_TRUE(sent == expected) << sent.size() << " of " << expected.size() << " bytes, ending "
                                << sent.substr(sent.size() > 60 ? sent.size() - 60 : 0);
  // Nothing new goes out while CTS is off; the two bytes already in the UART (holding and
  // shift register, 8.3 ms each) may still finish.
  int held_off = 0;
  for (const auto& b : pc.line().sent()) {
    const uint64_t phase_ms = (b.at_us / 1000 + 1000) % 2000;
    held_off += phase_ms >= 30 && phase_ms < 700;
  }
  EXPECT_EQ(held_off, 0);
  EXPECT_GT(pc.line().sent().back().at_us, 20'000'000u) << "the send spans many CTS pauses";
}

// A key during the send: F2 switches a receiving link to transmit, any other key asks
// whether to abort, and Yes clears what is queued.
TEST(DiskFileSendTest, F2StartsTransmittingAndAnAnsweredAbortEndsTheSend) {
  harness::Pc pc;
  std::string file;
  for (int i = 0; i < 200; ++i) file += "LINE " + std::to_string(i) + " THE QUICK BROWN FOX\r\n";
  pc.WriteFile("SEND.TXT", file);
  bool done = false;
  dorv777_test::StartBody(pc, [&] {
    linktest::StartLikeTheProgram();
    cannedtest::SetStation(dorv::kBaudot);  // receiving: nothing goes out yet
    dorv::SendFileName() = "C:\\SEND.TXT";
    dorv::SendDiskFile();
    done = true;
  });
  pc.RunMs(3000);
  EXPECT_TRUE(pc.ScreenContains("SENDING DISK FILE"));
  EXPECT_EQ(pc.line().sent().size(), 0u) << "held while receiving";
  EXPECT_LT(dorv::TypeAheadFree(), 20) << "the buffer filled up to the send's reserve";
  pc.F(2);
  pc.RunMs(3000);
  EXPECT_FALSE(dorv::link().Receiving);
  EXPECT_GT(pc.line().sent().size(), 100u) << "transmitting after F2";
  pc.Type("x");
  pc.RunMs(200);
  EXPECT_TRUE(pc.ScreenContains("Abort Transmission (Y/N)?"));
  pc.Type("y");
  ASSERT_TRUE(pc.RunUntil([&] { return done; }, 5'000'000));
  pc.RunMs(100);
  EXPECT_FALSE(pc.ScreenContains("SENDING DISK FILE"));
  EXPECT_EQ(pc.line().sent().back().byte, 24) << "the unit's buffer cleared (CAN)";
  EXPECT_EQ(dorv::type_ahead().TaWriteIndex, dorv::type_ahead().TaSendIndex)
      << "nothing left queued";
  EXPECT_LT(pc.line().sent().size(), file.size()) << "the send stopped part-way";
}

struct UnsendableCase {
  const char* name;
  const char* send_file;
  const char* message;
};

void PrintTo(const UnsendableCase& c, std::ostream* os) {
  *os << c.name;
}

class UnsendableFileTest : public ::testing::TestWithParam<UnsendableCase> {};

TEST_P(UnsendableFileTest, IsReportedAndNothingGoesOut) {
  harness::Pc pc;
  std::filesystem::create_directory(std::filesystem::path(pc.drive_c()) / "LOGS");
  bool done = false;
  dorv777_test::StartBody(pc, [&] {
    linktest::StartLikeTheProgram();
    cannedtest::SetStation(dorv::kAscii);
    dorv::SetReceiveState(false);
    dorv::SendFileName() = GetParam().send_file;
    dorv::SendDiskFile();
    cannedtest::DrainTypeAhead();
    done = true;
  });
  ASSERT_TRUE(pc.RunUntil([&] { return pc.ScreenContains(GetParam().message); }, 1'000'000))
      << pc.Row(25);
  ASSERT_TRUE(pc.RunUntil([&] { return done; }, 10'000'000));
  EXPECT_EQ(OnLine(pc), "");
  EXPECT_FALSE(pc.ScreenContains("SENDING DISK FILE"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnsendableFileTest,
    ::testing::Values(UnsendableCase{"Missing", "C:\\NOSUCH.TXT", "File not found"},
                      UnsendableCase{"ADirectory", "C:\\LOGS", "File access denied"},
                      UnsendableCase{
                          "A54CharacterNameOfNoFile",
                          "C:\\LOGS\\ABCDEFGHIJKLMNOPQRSTUVWXYZ\\ABCDEFGHIJKLMNOPQRSTUV.TXT",
                          "Path not found"}),
    [](const ::testing::TestParamInfo<UnsendableCase>& info) {
      return std::string(info.param.name);
    });

class EnterFilenameTest : public ::testing::Test {
 protected:
  void Start() {
    dorv777_test::StartBody(pc_, [this] {
      dorv::EnterFilename(name_, chosen_);
      done_ = true;
    });
    pc_.RunMs(50);
  }
  void Finish() {
    ASSERT_TRUE(pc_.RunUntil([&] { return done_; }, 1'000'000));
  }
  harness::Pc pc_;
  pc::rt::PString<dorv::kFileNameLength> name_{"C:\\"};
  bool chosen_ = true;
  bool done_ = false;
};

TEST_F(EnterFilenameTest, TakesAt54Characters) {
  Start();
  EXPECT_EQ(pc_.Row(25).substr(4, 20), " Enter Filename: C:\\");
  pc_.Type(std::string(60, 'a'));
  pc_.Enter();
  Finish();
  EXPECT_TRUE(chosen_);
  EXPECT_EQ(name_.str(), "C:\\" + std::string(51, 'A'));
  EXPECT_FALSE(pc_.ScreenContains("Enter Filename")) << "the frame's bottom edge is back";
}

TEST_F(EnterFilenameTest, EscKeepsTheName) {
  Start();
  pc_.Type("x.txt");
  pc_.Esc();
  Finish();
  EXPECT_FALSE(chosen_);
  EXPECT_EQ(name_.str(), "C:\\");
}

}  // namespace
