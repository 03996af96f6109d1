// CONFIGDO's exit routine. It runs at every end of the program (Esc, a failure of the
// block operations, any other error): DORV777.EXE closed if a failure left it open, the
// video mode and cursor shape put back, and one last line on standard output chosen by
// the exit code; then the exit procedure that was in force before it is put back.
#pragma once

#include "pc/rt/exit.h"

namespace configdo {

struct ExitRoutineState {
  pc::rt::ExitProcedure PreviousExitProc = nullptr;
};
ExitRoutineState& exit_routine_state();
void ResetExitRoutine();

void InstallExitRoutine();
void ExitRoutine();

}  // namespace configdo
