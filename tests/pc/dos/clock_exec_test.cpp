// Date and time on the virtual clock, the Ctrl-Break switch, the environment, Exec.
#include <sys/stat.h>

#include "tests/pc/dos/dos_fixture.h"

namespace dostest {
namespace {

using namespace pc::dos;

TEST_F(DosTest, SetDateAndTimeMoveOnlyTheVirtualClock) {
  const pc::DateTime start = GetDateTime();
  EXPECT_EQ(start.year, 2024);
  EXPECT_EQ(start.hour, 14);
  const int64_t wall_before = clock.LocalWallUs();

  ASSERT_TRUE(SetDate(1999, 12, 31));
  ASSERT_TRUE(SetTime(23, 59, 58, 50));
  EXPECT_EQ(clock.LocalWallUs(), wall_before);  // the clock itself is untouched
  pc::DateTime now = GetDateTime();
  EXPECT_EQ(now.year, 1999);
  EXPECT_EQ(now.month, 12);
  EXPECT_EQ(now.day, 31);
  EXPECT_EQ(now.weekday, 5);  // a Friday
  EXPECT_EQ(now.second, 58);

  clock.Spend(2'000'000);  // and time goes on from the value set
  now = GetDateTime();
  EXPECT_EQ(now.year, 2000);
  EXPECT_EQ(now.month, 1);
  EXPECT_EQ(now.day, 1);
  EXPECT_EQ(now.hour, 0);
  EXPECT_EQ(now.second, 0);
}

TEST_F(DosTest, InvalidDatesAndTimesAreRefused) {
  struct DateCase {
    uint16_t y;
    uint8_t m, d;
    bool ok;
  };
  const DateCase dates[] = {
      {2024, 2, 29, true},  {2023, 2, 29, false},  {2000, 2, 29, true}, {1980, 1, 1, true},
      {2099, 12, 31, true}, {1979, 12, 31, false}, {2100, 1, 1, false}, {2024, 0, 1, false},
      {2024, 13, 1, false}, {2024, 4, 31, false},  {2024, 1, 0, false},
  };
  for (const DateCase& c : dates) {
    EXPECT_EQ(SetDate(c.y, c.m, c.d), c.ok) << c.y << "-" << int(c.m) << "-" << int(c.d);
  }
  ASSERT_TRUE(SetDate(2024, 3, 10));
  EXPECT_FALSE(SetTime(24, 0, 0, 0));
  EXPECT_FALSE(SetTime(0, 60, 0, 0));
  EXPECT_FALSE(SetTime(0, 0, 60, 0));
  EXPECT_FALSE(SetTime(0, 0, 0, 100));
  EXPECT_TRUE(SetTime(23, 59, 59, 99));
  const pc::DateTime now = GetDateTime();
  EXPECT_EQ(now.day, 10);  // the refused values changed nothing
  EXPECT_EQ(now.hour, 23);
}

TEST_F(DosTest, CtrlBreakAndEnvironment) {
  EXPECT_FALSE(GetCtrlBreak());
  SetCtrlBreak(true);
  EXPECT_TRUE(GetCtrlBreak());
  environment = {{"COMSPEC", "/bin/sh"}};
  Boot();
  EXPECT_FALSE(GetCtrlBreak());
  EXPECT_EQ(GetEnvironment("COMSPEC"), "/bin/sh");
  EXPECT_EQ(GetEnvironment("comspec"), "/bin/sh");
  EXPECT_EQ(GetEnvironment("PATH"), "");
}

class ExecTest : public DosTest {
 protected:
  void PutScript(const std::string& rel, const std::string& text, mode_t mode) {
    Put(rel, text);
    chmod((c_root + "/" + rel).c_str(), mode);
  }
};

TEST_F(ExecTest, MissingOrUnfitPrograms) {
  PutScript("plain.txt", "exit 0\n", 0644);
  PutScript("junk.exe", "\x01\x02 not a program\n", 0755);
  std::filesystem::create_directory(c_root + "/dir");
  struct Case {
    const char* program;
    uint16_t error;
  };
  const Case cases[] = {
      {"", kErrFileNotFound},
      {"C:\\NOPROG.EXE", kErrFileNotFound},
      {"C:\\NODIR\\NOPROG.EXE", kErrFileNotFound},
      {"PLAIN.TXT", kErrAccessDenied},  // not executable
      {"DIR", kErrAccessDenied},
      {"JUNK.EXE", kErrBadFormat},
  };
  for (const Case& c : cases) {
    console.events.clear();
    EXPECT_EQ(Exec(c.program, ""), c.error) << c.program;
  }
  // The terminal was handed over only for the start that got as far as the host.
  EXPECT_EQ(console.events, "SR");
}

TEST_F(ExecTest, RunsInTheCurrentDirectoryAndKeepsTheExitCode) {
  std::filesystem::create_directory(c_root + "/work");
  PutScript("tool", "#!/bin/sh\necho \"$1 $2\" > made.txt\nexit 3\n", 0755);
  ASSERT_EQ(ChangeDirectory("WORK"), 0);
  ASSERT_EQ(Exec("\\TOOL", " one  two"), 0);
  EXPECT_EQ(ChildExitCode(), 3);
  EXPECT_EQ(Get("work/made.txt"), "one two\n");
  EXPECT_EQ(console.events, "SR");
}

TEST_F(ExecTest, BatchFilesRunThroughTheShell) {
  PutScript("editor.bat", "exit 7\n", 0644);
  ASSERT_EQ(Exec("C:\\EDITOR.BAT", ""), 0);
  EXPECT_EQ(ChildExitCode(), 7);
  PutScript("zero.bat", "true\n", 0644);
  ASSERT_EQ(Exec("ZERO.BAT", ""), 0);
  EXPECT_EQ(ChildExitCode(), 0);
}

// The command interpreter is the host's program that COMSPEC names; no other host path
// is a program DOS can find.
TEST_F(ExecTest, OnlyTheCommandInterpreterRunsByItsHostPath) {
  environment = {{"COMSPEC", "/bin/sh"}};
  Boot();
  ASSERT_EQ(Exec("/bin/sh", "-c false"), 0);
  EXPECT_EQ(ChildExitCode(), 1);
  ASSERT_EQ(Exec("/bin/sh", "-c true"), 0);
  EXPECT_EQ(ChildExitCode(), 0);
  EXPECT_EQ(Exec("/bin/true", ""), kErrFileNotFound);
  EXPECT_EQ(Exec("/BIN/SH", ""), kErrFileNotFound);
}

TEST_F(ExecTest, ChildKilledBySignal) {
  PutScript("die.bat", "kill -TERM $$\n", 0644);
  ASSERT_EQ(Exec("DIE.BAT", ""), 0);
  EXPECT_EQ(ChildExitCode(), 0x0100 | (128 + SIGTERM));
}

}  // namespace
}  // namespace dostest
