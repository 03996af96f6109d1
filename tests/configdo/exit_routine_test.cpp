// CONFIGDO's exit routine on its own: for every exit code the one last line, and the
// screen given back, whatever ended the program.
#include "configdo/exit_routine.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/rt/exit.h"
#include "screen/screen.h"
#include "tests/harness/harness.h"

namespace {

int g_exit_code = 0;

// A program that takes the screen, installs the exit routine and ends with g_exit_code.
int EndWithCode() {
  screen::ResetScreen();
  configdo::ResetExitRoutine();
  screen::InitScreen();
  configdo::InstallExitRoutine();
  screen::PushCursor(screen::CursorCode::kHidden);
  pc::rt::Halt(g_exit_code);
}

TEST(ExitRoutineTest, OneLastLinePerExitCode) {
  struct Case {
    int code;
    const char* line;
  };
  const Case cases[] = {
      {0, "<<< End of DORV Configuration >>>\r\n"},
      {248, "\a<<< *** ERROR: Disk Full >>>\r\n"},
      {249, "\a<<< *** ERROR: Can't close DORV777.EXE file >>>\r\n"},
      {250, "\a<<< *** ERROR: Can't find DORV777.EXE file >>>\r\n"},
      {251, "\a<<< *** ERROR: Can't find configuration array in DORV777.EXE file >>>\r\n"},
      {252, "\a<<< *** ERROR: CONFIGDO.EXE and DORV777.EXE versions do not match >>>\r\n"},
      {2, "\a<<< *** ERROR(2): DORV Configuration Aborted >>>\r\n"},
      {101, "\a<<< *** ERROR(101): DORV Configuration Aborted >>>\r\n"},
      {253, "\a<<< *** ERROR(253): DORV Configuration Aborted >>>\r\n"},
  };
  for (const Case& c : cases) {
    harness::Pc pc;
    g_exit_code = c.code;
    pc.Start(&EndWithCode);
    ASSERT_TRUE(pc.finished());
    EXPECT_EQ(pc.exit_code(), c.code);
    EXPECT_EQ(pc.ConsoleOutput(), c.line) << "exit code " << c.code;
    EXPECT_TRUE(pc.cursor_visible()) << "the cursor shape of the start is back";
  }
}

}  // namespace
