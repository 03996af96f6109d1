/*
 * Hooks ExitRoutine into the runtime's exit procedures and picks the program's closing line from
 * the exit code. InstallExitRoutine saves the procedure in force, and ExitRoutine puts it back as
 * its last step. Install once per run: a second call would save ExitRoutine as its own
 * predecessor.
 */
#include "configdo/exit_routine.h"

#include <cstdio>
#include <string_view>

#include "configdo/config_file.h"
#include "pc/rt/files.h"
#include "screen/screen.h"

namespace configdo {

ExitRoutineState& exit_routine_state() {
  static ExitRoutineState state;
  return state;
}

// Forgets the saved procedure, so it belongs before InstallExitRoutine, not after it.
void ResetExitRoutine() {
  exit_routine_state() = {};
}

void InstallExitRoutine() {
  exit_routine_state().PreviousExitProc = pc::rt::ExitProc();
  pc::rt::ExitProc() = &ExitRoutine;
}

namespace {

// The line of a failure with a name of its own; empty for any other code.
std::string_view FailureText(int exit_code) {
  switch (exit_code) {
    case CfgErrDiskFull:
      return "<<< *** ERROR: Disk Full >>>";
    case CfgErrClose:
      return "<<< *** ERROR: Can't close DORV777.EXE file >>>";
    case CfgErrNoFile:
      return "<<< *** ERROR: Can't find DORV777.EXE file >>>";
    case CfgErrNoMarker:
      return "<<< *** ERROR: Can't find configuration array in DORV777.EXE file >>>";
    case CfgErrVersion:
      return "<<< *** ERROR: CONFIGDO.EXE and DORV777.EXE versions do not match >>>";
    default:
      return {};
  }
}

void WriteLastLine(int exit_code) {
  if (exit_code == 0) {
    pc::rt::WriteStdout("<<< End of DORV Configuration >>>");
  } else {
    pc::rt::WriteStdout("\a");
    if (const std::string_view text = FailureText(exit_code); !text.empty()) {
      pc::rt::WriteStdout(text);
    } else {
      // Fits the longest 32-bit value: -2147483648 is 11 characters, plus the terminator. Code 5
      // gives "<<< *** ERROR(5): DORV Configuration Aborted >>>".
      char number[12];
      std::snprintf(number, sizeof number, "%d", exit_code);
      pc::rt::WriteStdout("<<< *** ERROR(");
      pc::rt::WriteStdout(number);
      pc::rt::WriteStdout("): DORV Configuration Aborted >>>");
    }
  }
  pc::rt::WriteStdout("\r\n");
}

}  // namespace

void ExitRoutine() {
  CloseProgramFileQuietly();
  screen::RestoreScreen();
  // Comes after RestoreScreen, so that the line is not written into the editor's screen.
  WriteLastLine(pc::rt::ExitCode());
  pc::rt::ExitProc() = exit_routine_state().PreviousExitProc;
}

}  // namespace configdo
