// The shell and the editor in the running program: real host children (small shell
// scripts on drive C:), the screen before and after, and the starts that fail.
#include "dorv777/ui/child_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dorv777/station/program_flags.h"
#include "tests/dorv777/core_test_support.h"
#include "tests/dorv777/program_under_test.h"

namespace {

namespace fs = std::filesystem;

// A child runs in real time while the program's virtual time runs on in small steps, so
// tests wait for what the child's end shows rather than for a time.
constexpr uint64_t kChildMax_us = 120'000'000;
// Together with kChildMax_us this allows at most 12,000 steps of 10 ms, which is 120 s of virtual
// time.
constexpr uint64_t kStep_us = 10'000;

// COMSPEC must be in the options before the Pc is built from them; it names what Alt-D runs as the
// shell.
harness::Options WithShell(const std::string& comspec) {
  harness::Options options;
  options.environment["COMSPEC"] = comspec;
  return options;
}

class ChildTest : public ::testing::Test {
 protected:
  // Files a test needs go onto drive C: before this call, because the search for an editor is over
  // when it returns. The typed text fills the type-ahead window, so a later match with the
  // snapshot proves that real contents came back.
  void Start(harness::Pc& pc) {
    pc.WriteFile("DORV777.CFG", coretest::StationCfg());
    dorv777_test::StartToMainLoop(pc);
    pc.Type("TYPED AHEAD");
    pc.RunMs(300);
  }
  // The whole screen but the clock, which goes on.
  static std::string WithoutClock(const harness::Pc& pc) {
    std::string bytes = pc.ScreenBytes();
    // Offset 15 * 80 + 70 = 1270 is row 16, column 71. Eight characters replace eight, so offsets
    // into the rest of the screen stay right.
    bytes.replace(15 * 80 + 70, 8, 8, '*');
    return bytes;
  }
  // Adds the owner's execute bit and keeps the other bits. The file must already exist, or the
  // call throws.
  static void Executable(const harness::Pc& pc, const std::string& name) {
    fs::permissions(pc.drive_c() + "/" + name, fs::perms::owner_exec, fs::perm_options::add);
  }
  static bool ErrorShown(const harness::Pc& pc, std::string_view text) {
    // Row counts from 1 but substr from 0, so the text must begin at column 27 of row 13. What
    // follows it on the row is ignored.
    return pc.Row(13).substr(26, text.size()) == text;
  }
};

TEST_F(ChildTest, ShellRunsAndTheScreenComesBackWithWhatArrivedMeanwhile) {
  harness::Pc pc(WithShell("C:\\SHELL.BAT"));
  pc.WriteFile("SHELL.BAT", "echo ran > ran.txt\n");
  Start(pc);
  const std::string before = WithoutClock(pc);

  pc.Alt('d');
  pc.RunMs(5);
  // The text comes in after the snapshot and after the key, so finding it on the screen later
  // shows that input was kept while the shell had the terminal.
  pc.line().Inject("WHILE AWAY\n");
  // The redirection creates the file while the shell is still running, so its presence proves the
  // start but not the end; the wait for the text below covers the return.
  ASSERT_TRUE(pc.RunUntil([&] { return pc.FileExists("ran.txt"); }, kChildMax_us, kStep_us))
      << "the shell never ran";
  EXPECT_EQ(pc.console().child_runs, 1);
  EXPECT_NE(pc.ConsoleOutput().find("*** Type EXIT to continue DORV-777 ***"), std::string::npos)
      << "the banner on the terminal the shell gets";
  // The main screen is back, and the text the unit sent meanwhile shows.
  EXPECT_TRUE(pc.RunUntil([&] { return pc.ScreenContains("WHILE AWAY"); }, kChildMax_us, kStep_us));
  std::string after = WithoutClock(pc);
  // From offset 1200, row 16, to the end. Rows 2 to 15 are left out because the received text
  // changes them.
  EXPECT_EQ(after.substr(15 * 80), before.substr(15 * 80)) << "status row and type-ahead window";
  EXPECT_EQ(after.substr(0, 80), before.substr(0, 80));
}

TEST_F(ChildTest, AShellThatDiesOfASignalChangesNothing) {
  harness::Pc pc(WithShell("C:\\SHELL.BAT"));
  // The file is made first, then the shell kills itself with a signal it cannot catch, so gone.txt
  // proves that it had started.
  pc.WriteFile("SHELL.BAT", "touch gone.txt\nkill -9 $$\n");
  Start(pc);
  const std::string before = WithoutClock(pc);
  pc.Alt('d');
  ASSERT_TRUE(pc.RunUntil([&] { return pc.FileExists("gone.txt"); }, kChildMax_us, kStep_us));
  EXPECT_TRUE(pc.RunUntil([&] { return WithoutClock(pc) == before; }, kChildMax_us, kStep_us));
  const std::size_t tones = pc.tones().size();
  pc.RunMs(500);
  EXPECT_EQ(pc.tones().size(), tones) << "no error reported";
  EXPECT_EQ(WithoutClock(pc), before);
  EXPECT_FALSE(pc.finished());
}

TEST_F(ChildTest, AShellThatCannotStartIsReportedThenTheScreenComesBack) {
  harness::Pc pc(WithShell("C:\\NO\\SUCH.EXE"));
  Start(pc);
  const std::string before = WithoutClock(pc);
  const std::size_t tones = pc.tones().size();
  pc.Alt('d');
  ASSERT_TRUE(pc.RunUntil([&] { return ErrorShown(pc, "  ERROR: File Not Found"); }, kChildMax_us,
                          kStep_us));
  EXPECT_EQ(coretest::ErrorBeepsSince(pc, tones), 1);
  // 2.8 s is just inside the 3 s display time; the further 300 ms bring the total to 3.1 s, just
  // past it.
  pc.RunMs(2800);
  EXPECT_TRUE(ErrorShown(pc, "  ERROR: File Not Found")) << "shown for 3 s";
  pc.RunMs(300);
  EXPECT_EQ(WithoutClock(pc), before);
}

TEST_F(ChildTest, TheEditorBesideTheProgramIsFoundAndRun) {
  harness::Pc pc;
  // The name is lower case on the host, yet the program must report it in upper case.
  pc.WriteFile("editor.bat", "echo edited > edited.txt\n");
  Start(pc);
  EXPECT_TRUE(dorv::program_state().EditorFound);
  EXPECT_EQ(dorv::editor_state().EditorName.view(), "EDITOR.BAT");
  const std::string before = WithoutClock(pc);
  pc.Alt('e');
  ASSERT_TRUE(pc.RunUntil([&] { return pc.FileExists("edited.txt"); }, kChildMax_us, kStep_us));
  EXPECT_TRUE(pc.RunUntil([&] { return WithoutClock(pc) == before; }, kChildMax_us, kStep_us));
}

TEST_F(ChildTest, EditorsAreLookedForInOrderAndOneThatCannotStartIsReported) {
  harness::Pc pc;
  pc.WriteFile("EDITOR.COM", "not a program");
  // With the execute bit set, the start gets as far as the contents and fails on their format.
  // Without the bit it would fail on permission, as the EDITOR.EXE test shows.
  Executable(pc, "EDITOR.COM");
  pc.WriteFile("EDITOR.BAT", "echo edited > edited.txt\n");
  Start(pc);
  EXPECT_EQ(dorv::editor_state().EditorName.view(), "EDITOR.COM");
  const std::string before = WithoutClock(pc);
  pc.Alt('e');
  ASSERT_TRUE(pc.RunUntil([&] { return ErrorShown(pc, "  ERROR: Invalid Format"); }, kChildMax_us,
                          kStep_us));
  pc.RunMs(3100);
  EXPECT_EQ(WithoutClock(pc), before);
  // A failed start does not fall back to EDITOR.BAT, which was there and would have made this
  // file.
  EXPECT_FALSE(pc.FileExists("edited.txt"));
}

TEST_F(ChildTest, AnEditorThatMayNotRunIsReportedByItsDosErrorNumber) {
  harness::Pc pc;
  // The execute bit is deliberately not added here; DOS error 5 is "access denied".
  pc.WriteFile("EDITOR.EXE", "no execute permission");
  Start(pc);
  ASSERT_EQ(dorv::editor_state().EditorName.view(), "EDITOR.EXE");
  const std::string before = WithoutClock(pc);
  pc.Alt('e');
  ASSERT_TRUE(
      pc.RunUntil([&] { return ErrorShown(pc, "DOS ERROR Number 5"); }, kChildMax_us, kStep_us))
      << pc.ScreenText();
  pc.RunMs(3100);
  EXPECT_EQ(WithoutClock(pc), before);
}

TEST_F(ChildTest, WithoutAnEditorAltEDoesNothing) {
  harness::Pc pc;
  Start(pc);
  EXPECT_FALSE(dorv::program_state().EditorFound);
  const std::string before = WithoutClock(pc);
  const std::size_t tones = pc.tones().size();
  pc.Alt('e');
  pc.RunMs(500);
  EXPECT_EQ(WithoutClock(pc), before);
  EXPECT_EQ(pc.console().child_runs, 0);
  EXPECT_EQ(pc.tones().size(), tones);
}

}  // namespace
