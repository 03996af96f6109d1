// CONFIGDO against prepared program files: every failure of the load and of the save
// with its exit code and exact last line, and what a save writes and keeps (only the
// settings bytes change; size, date and time, permissions stay).
#include "configdo/config_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "pc/dos/drive.h"
#include "tests/configdo/configdo_test_support.h"
#include "tests/harness/scripted_drive.h"

namespace {

using configdotest::GoodFile;
using configdotest::ProgramFile;
using configdotest::Settings;
using harness::Pc;
namespace key = harness::key;

const std::string kEndLine = "<<< End of DORV Configuration >>>\r\n";
const std::string kDiskFull = "\a<<< *** ERROR: Disk Full >>>\r\n";
const std::string kNoFile = "\a<<< *** ERROR: Can't find DORV777.EXE file >>>\r\n";
const std::string kNoMarker =
    "\a<<< *** ERROR: Can't find configuration array in DORV777.EXE file >>>\r\n";
const std::string kVersion =
    "\a<<< *** ERROR: CONFIGDO.EXE and DORV777.EXE versions do not match >>>\r\n";

// A DOS stamp holds even seconds; an odd one with a fraction shows any rewrite of it.
constexpr time_t kOddStamp = 662'731'201;  // 1991-01-01 12:00:01 UTC

struct LoadCase {
  const char* name;
  std::function<void(Pc&, harness::ScriptedDrive&)> prepare;
  int exit_code;
  std::string last_line;
};

void Write(Pc& pc, const std::string& bytes) {
  pc.WriteFile("DORV777.EXE", bytes);
}

// C: on a scripted drive over the Pc's own directory, for the faults of a real disk. The
// drive is declared before the Pc, so it outlives the program's end.
harness::ScriptedDrive& MountScripted(std::optional<harness::ScriptedDrive>& drive, Pc& pc) {
  drive.emplace(pc.drive_c());
  pc::dos::MountDrive(2, &*drive);
  return *drive;
}

const LoadCase kLoadCases[] = {
    {"NoFile", [](Pc&, harness::ScriptedDrive&) {}, 250, kNoFile},
    {"NoMarker", [](Pc& pc, harness::ScriptedDrive&) { Write(pc, std::string(1000, 'x')); }, 251,
     kNoMarker},
    {"EmptyFile", [](Pc& pc, harness::ScriptedDrive&) { Write(pc, ""); }, 251, kNoMarker},
    {"MarkerBeforeTheLastTenth",
     [](Pc& pc, harness::ScriptedDrive&) { Write(pc, ProgramFile(1000, 880)); }, 251, kNoMarker},
    {"MarkerAcrossTheScanStart",
     [](Pc& pc, harness::ScriptedDrive&) { Write(pc, ProgramFile(1000, 895)); }, 251, kNoMarker},
    {"MarkerCutByTheEnd",
     [](Pc& pc, harness::ScriptedDrive&) { Write(pc, ProgramFile(1000, 992)); }, 251, kNoMarker},
    {"FourteenBytesBehindTheMarker",
     [](Pc& pc, harness::ScriptedDrive&) { Write(pc, ProgramFile(1000, 973)); }, 251, kNoMarker},
    {"OtherVersion",
     [](Pc& pc, harness::ScriptedDrive&) {
       Write(pc, ProgramFile(1000, 940, configdotest::kShipped, "8.06"));
     },
     252, kVersion},
    {"ReadOnly",
     [](Pc& pc, harness::ScriptedDrive&) {
       Write(pc, GoodFile());
       ::chmod(configdotest::HostPath(pc, "DORV777.EXE").c_str(), 0555);
     },
     250, kNoFile},
    {"Directory",
     [](Pc& pc, harness::ScriptedDrive&) {
       std::filesystem::create_directory(configdotest::HostPath(pc, "DORV777.EXE"));
     },
     250, kNoFile},
    {"WriteProtectedDisk",
     [](Pc& pc, harness::ScriptedDrive& drive) {
       Write(pc, GoodFile());
       drive.WriteProtect(true);
     },
     250, kNoFile},
    // A FIFO under the name is no file to DOS: not found, and never waited on.
    {"Pipe",
     [](Pc& pc, harness::ScriptedDrive&) {
       ::mkfifo(configdotest::HostPath(pc, "DORV777.EXE").c_str(), 0644);
     },
     250, kNoFile},
};

class LoadFailureTest : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadFailureTest, EndsWithItsCodeAndLineBeforeAnyItemAndWritesNothing) {
  const LoadCase& c = GetParam();
  std::optional<harness::ScriptedDrive> drive;
  Pc pc;
  c.prepare(pc, MountScripted(drive, pc));
  const bool regular = std::filesystem::is_regular_file(configdotest::HostPath(pc, "DORV777.EXE"));
  const std::string before = regular ? pc.ReadFile("DORV777.EXE") : "";
  if (regular) configdotest::SetModified(pc, "DORV777.EXE", kOddStamp);
  configdotest::StartConfigdo(pc);
  ASSERT_TRUE(pc.finished());
  EXPECT_EQ(pc.exit_code(), c.exit_code);
  EXPECT_EQ(configdotest::LastLine(pc), c.last_line);
  if (regular) {
    EXPECT_EQ(pc.ReadFile("DORV777.EXE"), before);
    EXPECT_EQ(configdotest::StatOf(pc, "DORV777.EXE").st_mtime, kOddStamp);
  }
  EXPECT_EQ(pc.ScreenText().find("Overall"), std::string::npos) << "the screen is given back";
}

INSTANTIATE_TEST_SUITE_P(Files, LoadFailureTest, ::testing::ValuesIn(kLoadCases),
                         [](const ::testing::TestParamInfo<LoadCase>& info) {
                           return std::string(info.param.name);
                         });

// Nine tenths of the size, to the nearest byte, a half rounded up.
TEST(ConfigFileTest, ScanStartsAtNineTenthsRounded) {
  EXPECT_EQ(configdo::ScanStart(0), 0u);
  EXPECT_EQ(configdo::ScanStart(5), 5u);      // 4.5
  EXPECT_EQ(configdo::ScanStart(284), 256u);  // 255.6
  EXPECT_EQ(configdo::ScanStart(285), 257u);  // 256.5
  EXPECT_EQ(configdo::ScanStart(1000), 900u);
  EXPECT_EQ(configdo::ScanStart(0xFFFFFFFF), 3865470566u);  // 3865470565.5
}

TEST(ConfigFileTest, EscRightAfterStartWritesNothing) {
  Pc pc;
  Write(pc, GoodFile());
  configdotest::SetModified(pc, "DORV777.EXE", kOddStamp);
  configdotest::StartConfigdo(pc);
  pc.Esc();
  ASSERT_TRUE(pc.RunToEnd());
  EXPECT_EQ(pc.exit_code(), 0);
  EXPECT_EQ(configdotest::LastLine(pc), kEndLine);
  EXPECT_EQ(pc.ReadFile("DORV777.EXE"), GoodFile());
  EXPECT_EQ(configdotest::StatOf(pc, "DORV777.EXE").st_mtime, kOddStamp);
}

// The marker where the scan must still find it: just at the scan start, behind a lone
// C and behind its own first six characters; of two markers the first is the block.
TEST(ConfigFileTest, FindsTheFirstWholeMarkerFromTheScanStart) {
  struct Case {
    const char* name;
    std::string file;
    std::size_t settings_at;
  };
  std::string lone_c = ProgramFile(1000, 940);
  lone_c[939] = 'C';
  std::string six = ProgramFile(1000, 940);
  six.replace(934, 6, "Config");
  std::string two = ProgramFile(1000, 920, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 50});
  two.replace(960, 28, ProgramFile(28, 0));
  const Case cases[] = {
      {"at the scan start", ProgramFile(1000, 900), 913},
      {"behind a lone C", lone_c, 953},
      {"behind Config", six, 953},
      {"the first of two", two, 933},
      {"at the very end", ProgramFile(1000, 972), 985},
  };
  for (const Case& c : cases) {
    Pc pc;
    Write(pc, c.file);
    configdotest::StartConfigdo(pc);
    ASSERT_FALSE(pc.finished()) << c.name << ": " << pc.ConsoleOutput();
    pc.Key(key::Char(' '));  // overall background 0 -> 1, or 1 -> 2
    pc.Key(key::Char('s'));
    pc.RunMs(configdotest::kSaveDone_ms);
    pc.Esc();
    ASSERT_TRUE(pc.RunToEnd());
    std::string expected = c.file;
    expected[c.settings_at] = static_cast<char>(c.file[c.settings_at] + 1);
    EXPECT_EQ(pc.ReadFile("DORV777.EXE"), expected) << c.name;
  }
}

TEST(ConfigFileTest, SaveWritesOnlyTheSettingsAndKeepsSizeStampAndPermissions) {
  Pc pc;
  Write(pc, GoodFile());
  const std::string path = configdotest::HostPath(pc, "DORV777.EXE");
  ::chmod(path.c_str(), 0751);
  constexpr time_t kEvenStamp = kOddStamp - 1;
  configdotest::SetModified(pc, "DORV777.EXE", kEvenStamp);
  configdotest::StartConfigdo(pc);

  pc.Key(key::Char(' '));                                     // overall background: Blue
  for (int i = 0; i < 7; ++i) pc.Down();                      // TONO port
  pc.Keys({key::Char(' '), key::Char(' '), key::Char('S')});  // COM3, save
  pc.RunMs(100);
  EXPECT_EQ(pc.Attr(37, 18), 0x87) << "\"Save\" blinks while saving";
  EXPECT_EQ(configdotest::TextAt(pc, 27, 19, 29), "Press S To Save Configuration");
  Settings first = configdotest::kShipped;
  first[0] = 1;
  first[7] = 3;
  EXPECT_EQ(pc.ReadFile("DORV777.EXE"), GoodFile(first));
  pc.RunMs(configdotest::kSaveDone_ms);
  EXPECT_EQ(pc.Attr(37, 18), 0x07) << "and is plain again after three seconds";

  pc.Keys({key::kDown, key::kDown, key::kDown, key::Char(' '), key::Char('s')});  // page length
  pc.RunMs(configdotest::kSaveDone_ms);
  pc.Esc();
  ASSERT_TRUE(pc.RunToEnd());
  EXPECT_EQ(pc.exit_code(), 0);
  EXPECT_EQ(configdotest::LastLine(pc), kEndLine);
  Settings second = first;
  second[10] = 61;
  EXPECT_EQ(pc.ReadFile("DORV777.EXE"), GoodFile(second));
  const struct stat st = configdotest::StatOf(pc, "DORV777.EXE");
  EXPECT_EQ(st.st_size, static_cast<off_t>(configdotest::kFileSize));
  EXPECT_EQ(st.st_mtime, kEvenStamp);
  EXPECT_EQ(st.st_mode & 07777, 0751u);
}

struct SaveCase {
  const char* name;
  // Done to the file or the disk after the load, before S.
  std::function<void(Pc&, harness::ScriptedDrive&)> between;
  int exit_code;
  std::string last_line;
  std::size_t size_after;  // 0: the file is gone
};

const SaveCase kSaveCases[] = {
    {"MadeReadOnly",
     [](Pc& pc, harness::ScriptedDrive&) {
       ::chmod(configdotest::HostPath(pc, "DORV777.EXE").c_str(), 0444);
     },
     250, kNoFile, configdotest::kFileSize},
    {"Vanished",
     [](Pc& pc, harness::ScriptedDrive&) {
       std::filesystem::remove(configdotest::HostPath(pc, "DORV777.EXE"));
     },
     250, kNoFile, 0},
    {"DiskFull", [](Pc&, harness::ScriptedDrive& drive) { drive.FillAfter(0); }, 248, kDiskFull,
     configdotest::kFileSize},
    {"DiskWriteProtected", [](Pc&, harness::ScriptedDrive& drive) { drive.WriteProtect(true); },
     250, kNoFile, configdotest::kFileSize},
    {"FileVanishes", [](Pc&, harness::ScriptedDrive& drive) { drive.Vanish("DORV777.EXE"); }, 250,
     kNoFile, configdotest::kFileSize},
    // A write there would lengthen the file: refused, nothing written.
    {"CutShortOfTheBlock",
     [](Pc& pc, harness::ScriptedDrive&) {
       ::truncate(configdotest::HostPath(pc, "DORV777.EXE").c_str(), 960);
     },
     251, kNoMarker, 960},
};

class SaveFailureTest : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveFailureTest, EndsAtOnceWithItsCodeAndLineAndChangesNothing) {
  const SaveCase& c = GetParam();
  std::optional<harness::ScriptedDrive> drive;
  Pc pc;
  harness::ScriptedDrive& disk = MountScripted(drive, pc);
  Write(pc, GoodFile());
  configdotest::StartConfigdo(pc);
  const std::string before = pc.ReadFile("DORV777.EXE").substr(0, c.size_after);
  c.between(pc, disk);
  pc.Keys({key::Char(' '), key::Char('S')});
  pc.RunMs(10);
  ASSERT_TRUE(pc.finished()) << "the editor does not come back";
  EXPECT_EQ(pc.exit_code(), c.exit_code);
  EXPECT_EQ(configdotest::LastLine(pc), c.last_line);
  EXPECT_EQ(pc.ReadFile("DORV777.EXE"), before);
}

INSTANTIATE_TEST_SUITE_P(Files, SaveFailureTest, ::testing::ValuesIn(kSaveCases),
                         [](const ::testing::TestParamInfo<SaveCase>& info) {
                           return std::string(info.param.name);
                         });

// The host's own refusal on the way of a full disk: a file-size limit below the block
// makes the write fail with EFBIG, which DOS reports as a short write. The limit is the
// process's own, so the run goes in a child, which reports what it saw on standard error
// and ends with CONFIGDO's exit code.
void SaveUnderFileSizeLimit() {
  int exit_code = -1;
  {
    Pc pc;
    Write(pc, GoodFile());
    configdotest::StartConfigdo(pc);
    std::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit = {configdotest::kSettingsAt, configdotest::kSettingsAt};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    pc.Keys({key::Char(' '), key::Char('S')});
    pc.RunMs(10);
    const bool unchanged = pc.ReadFile("DORV777.EXE") == GoodFile();
    std::fprintf(stderr, "finished=%d unchanged=%d line=[%s]", pc.finished(), unchanged,
                 configdotest::LastLine(pc).c_str());
    exit_code = pc.exit_code();
  }
  std::_Exit(exit_code);
}

TEST(ConfigFileDeathTest, FullDiskOnSaveEndsWith248) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(SaveUnderFileSizeLimit(), ::testing::ExitedWithCode(248),
              "finished=1 unchanged=1 line=\\[\a<<< \\*\\*\\* ERROR: Disk Full >>>\r\n\\]");
}

}  // namespace
