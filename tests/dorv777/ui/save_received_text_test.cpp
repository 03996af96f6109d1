// Saving received text, run as the program: text arrives on the line, the user browses
// and marks with the keys, and F10 stands in for the Buffer menu's save item (the
// file-name field, then the save). What is checked is the file's bytes.
#include "dorv777/ui/save_received_text.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "dorv777/dispatch.h"
#include "dorv777/link/serial_port.h"
#include "dorv777/main_screen.h"
#include "dorv777/station/directories.h"
#include "dorv777/station/mouse.h"
#include "dorv777/station/program_flags.h"
#include "dorv777/station/waiting.h"
#include "dorv777/traffic/browse.h"
#include "dorv777/ui/entry_fields.h"
#include "pc/dos/drive.h"
#include "screen/key_codes.h"
#include "tests/dorv777/core_test_support.h"
#include "tests/dorv777/program_under_test.h"
#include "tests/harness/scripted_drive.h"

namespace {

namespace key = harness::key;

constexpr const char* kDefaultFile = "USERDATA/ZUDORER.IZI";

// The program's start, then its main loop with the save item on F10.
void SavingProgram() {
  dorv::OpenTonoPort(1, 1200, 2, 8, 1);
  dorv::SetDtr(true);
  dorv::SetRxInterrupt(true);
  dorv::SetRts(true);
  dorv::FindStartAndDataDirs();
  dorv::ResetDirectories();
  dorv::DrawMainScreen();
  while (!dorv::QuitRequested()) {
    dorv::PumpUntilInput();
    uint8_t code = dorv::ReadInputCode(false);
    if (code == screen::kKeyF10) {
      bool chosen = true;
      dorv::EnterFilename(dorv::SaveFileName(), chosen);
      if (chosen) dorv::SaveReceivedText();
    } else {
      dorv::DispatchCommand(code);
    }
  }
}

// A directory nobody may write in while it lives: without write permission, and for
// root, who writes anyway, also immutable where the file system allows it.
class ReadOnlyDirectory {
 public:
  explicit ReadOnlyDirectory(std::string path) : path_(std::move(path)) {
    std::filesystem::permissions(path_, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    if (geteuid() == 0) SetImmutable(true);
  }
  ~ReadOnlyDirectory() {
    if (immutable_) SetImmutable(false);
    std::filesystem::permissions(path_, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
  }
  ReadOnlyDirectory(const ReadOnlyDirectory&) = delete;
  ReadOnlyDirectory& operator=(const ReadOnlyDirectory&) = delete;
  // Whether a file really cannot be made there.
  bool holds() const { return geteuid() != 0 || immutable_; }

 private:
  void SetImmutable(bool on) {
    const int fd = open(path_.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    int flags = 0;
    if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      if (ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0) immutable_ = on;
    }
    close(fd);
  }
  std::string path_;
  bool immutable_ = false;
};

class SaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(pc_.drive_c() + "/USERDATA");
    dorv777_test::StartBody(pc_, SavingProgram);
    pc_.RunMs(100);
  }
  void Receive(std::string_view bytes) {
    pc_.line().Inject(bytes);
    pc_.Run((bytes.size() + 4) * 8'334 + 100'000);
  }
  void Press(std::initializer_list<uint16_t> keys) {
    for (const uint16_t k : keys) {
      pc_.Key(k);
      pc_.RunMs(20);
    }
  }
  // F10, the name as it stands, Enter; then the save's pause.
  void SaveAs(std::string_view typed = {}) {
    Press({key::F(10)});
    for (const char c : typed) Press({key::Char(c)});
    Press({key::kEnter});
    pc_.RunMs(1000);
  }
  harness::Pc pc_;
};

TEST_F(SaveTest, WholeBufferAsADosTextFileWithTheUnitHeldMeanwhile) {
  Receive("CQ CQ DE K1ABC\nK1ABC K");
  const std::size_t changes = pc_.line().control_changes().size();
  Press({key::F(10)});
  EXPECT_SCREEN_DUMP(pc_, "dumps/filename_field.txt");
  Press({key::kEnter});
  EXPECT_TRUE(pc_.ScreenContains(" SAVING 22 BYTE(S) ")) << "shown while the save runs";
  pc_.RunMs(1000);
  EXPECT_FALSE(pc_.ScreenContains("SAVING"));
  EXPECT_EQ(pc_.ReadFile(kDefaultFile), "CQ CQ DE K1ABC\r\nK1ABC K\r\n\x1a");
  // RTS dropped while writing, then raised again.
  const auto& log = pc_.line().control_changes();
  ASSERT_GE(log.size(), changes + 2);
  EXPECT_FALSE(log[changes].rts);
  EXPECT_TRUE(log.back().rts);
}

TEST_F(SaveTest, TextEndingInALineEndGetsNoSecondOne) {
  Receive("ABC\n");
  SaveAs();
  EXPECT_EQ(pc_.ReadFile(kDefaultFile), "ABC\r\n\x1a");
}

TEST_F(SaveTest, NothingReceivedWritesNoFile) {
  Press({key::F(10), key::kEnter});
  EXPECT_TRUE(pc_.ScreenContains(" SAVING 0 BYTE(S) "));
  pc_.RunMs(1000);
  EXPECT_FALSE(pc_.FileExists(kDefaultFile));
}

// Blocks marked in browse mode. The received text, as the view shows it at its bottom:
// row 11 "FIRST LINE", 12 empty, 13 "SECOND ONE", 14 "TAIL".
struct BlockCase {
  const char* name;
  std::vector<uint16_t> keys;  // after PgUp has entered browse mode
  std::string file;
};

class SaveBlockTest : public SaveTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(SaveBlockTest, SavesTheMarkedBlock) {
  Receive("FIRST LINE\n\nSECOND ONE\nTAIL");
  Press({key::kPgUp});
  for (const uint16_t k : GetParam().keys) Press({k});
  ASSERT_TRUE(dorv::BothMarksSet());
  SaveAs();
  EXPECT_EQ(pc_.ReadFile(kDefaultFile), GetParam().file);
  EXPECT_FALSE(dorv::BothMarksSet()) << "the marks go after the save";
  EXPECT_TRUE(dorv::BrowseActive());
}

const uint16_t kUp = key::kUp, kDown = key::kDown, kRight = key::kRight, kIns = key::kIns,
               kCtrlRight = key::kCtrlRight;
INSTANTIATE_TEST_SUITE_P(
    Marks, SaveBlockTest,
    ::testing::Values(
        // "SECOND" from its S to its D, marked top-first and bottom-first.
        BlockCase{"TopFirst",
                  {kUp, kIns, kRight, kRight, kRight, kRight, kRight, kIns},
                  "SECOND\r\n\x1a"},
        BlockCase{"BottomFirst",
                  {kUp, kRight, kRight, kRight, kRight, kRight, kIns, key::kCtrlLeft, kIns},
                  "SECOND\r\n\x1a"},
        // A mark on the empty line: the block starts with that line end.
        BlockCase{"EmptyLineToLaterCharacter", {kUp, kUp, kIns, kDown, kIns}, "\r\n\r\nS\r\n\x1a"},
        // Across lines, to the end of the last one.
        BlockCase{"AcrossLines",
                  {kUp, kUp, kUp, kRight, kRight, kRight, kRight, kRight, kRight, kIns, kDown,
                   kDown, kDown, kCtrlRight, kIns},
                  "LINE\r\n\r\nSECOND ONE\r\nTAIL\r\n\x1a"},
        // The same character twice: that one character.
        BlockCase{"SameCharacterTwice", {kRight, kIns, kIns}, "A\r\n\x1a"}),
    [](const ::testing::TestParamInfo<BlockCase>& info) { return info.param.name; });

TEST_F(SaveTest, AWrappedRingSavesItsNewest32767Positions) {
  std::string text;
  for (int i = 0; text.size() < 33'000; ++i) text += "LINE " + std::to_string(i) + "\n";
  text += "END";
  Receive(text);
  ASSERT_TRUE(dorv::serial_port().RxWrapped);
  SaveAs();
  std::string expected;
  for (const char c : text.substr(text.size() - 32'767)) {
    expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
  }
  expected += "\r\n\x1a";
  EXPECT_EQ(pc_.ReadFile(kDefaultFile), expected);
}

TEST_F(SaveTest, AnExistingFileIsReplacedOnlyAfterYes) {
  pc_.WriteFile(kDefaultFile, "OLD TEXT");
  Receive("NEW\n");
  const std::size_t tones = pc_.tones().size();
  Press({key::F(10), key::kEnter});
  pc_.RunMs(300);  // the error beep comes first
  EXPECT_TRUE(pc_.Row(25).find("File Exists - Ok to Overwrite (Y/N)?") != std::string::npos);
  EXPECT_EQ(coretest::ErrorBeepsSince(pc_, tones), 1);
  Press({key::kEnter});  // No is the default
  pc_.RunMs(1000);
  EXPECT_EQ(pc_.ReadFile(kDefaultFile), "OLD TEXT");

  Press({key::F(10), key::kEnter, key::Char('y')});
  pc_.RunMs(1000);
  EXPECT_EQ(pc_.ReadFile(kDefaultFile), "NEW\r\n\x1a");
  EXPECT_FALSE(pc_.FileExists(std::string("USERDATA/") + std::string(dorv::kScratchSaveName)));
}

// A disk that fills up while the new text is written: reported, and the old file stays.
// (A device such as /dev/full is no file to DOS; the scripted drive fills up instead.)
TEST_F(SaveTest, AFullDiskLeavesTheOldFileAsItWas) {
  pc_.WriteFile(kDefaultFile, "OLD TEXT");
  const std::string scratch = pc_.drive_c() + "/USERDATA/" + std::string(dorv::kScratchSaveName);
  // Mounted until the next boot, so it outlives the program's end with the fixture.
  static std::optional<harness::ScriptedDrive> full;
  full.emplace(pc_.drive_c());
  full->FillAfter(5);
  pc::dos::MountDrive(2, &*full);
  Receive("NEW TEXT THAT DOES NOT FIT\n");
  Press({key::F(10), key::kEnter, key::Char('y')});
  ASSERT_TRUE(pc_.RunUntil([&] { return pc_.ScreenContains("Disk full"); }, 3'000'000));
  pc_.RunMs(4000);
  EXPECT_EQ(pc_.ReadFile(kDefaultFile), "OLD TEXT");
  EXPECT_FALSE(std::filesystem::exists(scratch)) << "the scratch file is taken away";
  EXPECT_FALSE(pc_.ScreenContains("Disk full"));
}

TEST_F(SaveTest, AReadOnlyDirectoryIsReportedAndTheOldFileStays) {
  pc_.WriteFile(kDefaultFile, "OLD TEXT");
  Receive("NEW TEXT\n");
  ReadOnlyDirectory read_only(pc_.drive_c() + "/USERDATA");
  if (!read_only.holds()) GTEST_SKIP() << "this file system lets root write anywhere";
  // A new file there, and the existing one replaced after Y.
  Press({key::F(10), key::kDel});
  for (const char c : std::string_view("C:\\USERDATA\\NEW.TXT")) Press({key::Char(c)});
  Press({key::kEnter});
  ASSERT_TRUE(pc_.RunUntil([&] { return pc_.ScreenContains("File access denied"); }, 2'000'000));
  pc_.RunMs(3000);
  Press({key::F(10), key::kDel});
  for (const char c : std::string_view("C:\\USERDATA\\ZUDORER.IZI")) Press({key::Char(c)});
  Press({key::kEnter, key::Char('y')});
  ASSERT_TRUE(pc_.RunUntil([&] { return pc_.ScreenContains("File access denied"); }, 2'000'000));
  pc_.RunMs(3000);
  EXPECT_FALSE(pc_.FileExists("USERDATA/NEW.TXT"));
  EXPECT_EQ(pc_.ReadFile(kDefaultFile), "OLD TEXT");
}

TEST_F(SaveTest, ADirectoryAsTheNameIsReported) {
  std::filesystem::create_directory(pc_.drive_c() + "/USERDATA/LOGS");
  Receive("TEXT\n");
  Press({key::F(10), key::kDel});
  for (const char c : std::string_view("C:\\USERDATA\\LOGS")) Press({key::Char(c)});
  Press({key::kEnter});
  ASSERT_TRUE(pc_.RunUntil([&] { return pc_.ScreenContains("File access denied"); }, 2'000'000));
  pc_.RunMs(3000);
  EXPECT_TRUE(std::filesystem::is_directory(pc_.drive_c() + "/USERDATA/LOGS"));
  EXPECT_FALSE(pc_.ScreenContains("File access denied"));
  Press({key::F(10), key::kDel});
  Press({key::kEnter});
  EXPECT_FALSE(pc_.ScreenContains("SAVING")) << "an empty name saves nothing";
}

TEST_F(SaveTest, ANameWithCharactersDosRefusesIsReported) {
  Receive("TEXT\n");
  for (const std::string_view name : {"C:\\USERDATA\\A?B", "C:\\USERDATA\\A:B", "C:\\A|B.TXT"}) {
    SCOPED_TRACE(std::string(name));
    Press({key::F(10), key::kDel});
    for (const char c : name) Press({key::Char(c)});
    Press({key::kEnter});
    ASSERT_TRUE(pc_.RunUntil([&] { return pc_.ScreenContains("Path not found"); }, 2'000'000));
    pc_.RunMs(2500);
    EXPECT_FALSE(pc_.ScreenContains("Path not found"));
  }
  EXPECT_FALSE(pc_.FileExists("USERDATA/A?B"));
  EXPECT_FALSE(pc_.FileExists("USERDATA/A:B"));
  EXPECT_FALSE(pc_.FileExists("A|B.TXT"));
}

TEST_F(SaveTest, EscInTheFileNameFieldKeepsTheNameAndSavesNothing) {
  Receive("TEXT\n");
  Press({key::F(10), key::kBackspace, key::Char('x'), key::kEsc});
  pc_.RunMs(1000);
  EXPECT_EQ(dorv::SaveFileName().view(), "C:\\USERDATA\\ZUDORER.IZI");
  EXPECT_FALSE(pc_.FileExists(kDefaultFile));
  EXPECT_EQ(pc_.Row(25).find("Enter Filename"), std::string::npos) << "the frame's edge is back";
}

TEST_F(SaveTest, ANameOf54CharactersIsTheLongestTheFieldTakes) {
  Receive("TEXT\n");
  const std::string name = "C:\\USERDATA\\" + std::string(42, 'N');  // 54 characters
  Press({key::F(10), key::kDel});
  SaveAs(name + "XYZ");
  EXPECT_EQ(pc_.ReadFile("USERDATA/" + std::string(42, 'N')), "TEXT\r\n\x1a");
  EXPECT_EQ(dorv::SaveFileName().view(), name);
}

// Drive faults on drive A:, where the file is saved; what the user sees and what is
// left on the disk.
struct DriveFaultCase {
  const char* name;
  void (*fault)(harness::ScriptedDrive&);
  bool existing;  // SAVE.TXT is there before, and the user agrees to replace it
  const char* message;
  std::string left;  // SAVE.TXT afterwards
};

class SaveDriveFaultTest : public ::testing::TestWithParam<DriveFaultCase> {};

TEST_P(SaveDriveFaultTest, IsReportedAndLeavesWhatTheTableSays) {
  const DriveFaultCase& c = GetParam();
  harness::Options options;
  options.extra_drives = {'A'};
  harness::Pc pc(options);
  harness::ScriptedDrive drive(pc.drive('A'));
  pc::dos::MountDrive(0, &drive);
  if (c.existing) {
    std::ofstream(pc.drive('A') + "/SAVE.TXT") << "OLD TEXT";
  }
  c.fault(drive);
  dorv777_test::StartBody(pc, SavingProgram);
  pc.RunMs(100);
  pc.line().Inject("THIRTY BYTES OF RECEIVED TEXT\n");
  pc.RunMs(500);
  pc.Key(key::F(10));
  pc.RunMs(20);
  pc.Key(key::kDel);
  pc.RunMs(20);
  pc.Type("A:\\SAVE.TXT\r");
  if (c.existing) {
    pc.RunMs(300);
    pc.Key(key::Char('y'));
  }
  EXPECT_TRUE(pc.RunUntil([&] { return pc.ScreenContains(c.message); }, 3'000'000))
      << pc.ScreenText();
  pc.RunMs(3000);
  EXPECT_FALSE(pc.ScreenContains(c.message));
  std::ifstream in(pc.drive('A') + "/SAVE.TXT", std::ios::binary);
  const std::string left((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(left, c.left);
  EXPECT_FALSE(std::filesystem::exists(pc.drive('A') + "/" + std::string(dorv::kScratchSaveName)));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SaveDriveFaultTest,
    ::testing::Values(DriveFaultCase{"WriteProtected",
                                     [](harness::ScriptedDrive& d) { d.WriteProtect(true); }, false,
                                     "Disk is write-protected", ""},
                      DriveFaultCase{"WriteProtectedExisting",
                                     [](harness::ScriptedDrive& d) { d.WriteProtect(true); }, true,
                                     "Disk is write-protected", "OLD TEXT"},
                      // A new file: what fitted stays, closed.
                      DriveFaultCase{"FullDisk", [](harness::ScriptedDrive& d) { d.FillAfter(10); },
                                     false, "Disk full", "THIRTY BYT"},
                      DriveFaultCase{"FullDiskExisting",
                                     [](harness::ScriptedDrive& d) { d.FillAfter(10); }, true,
                                     "Disk full", "OLD TEXT"}),
    [](const ::testing::TestParamInfo<DriveFaultCase>& info) { return info.param.name; });

}  // namespace
