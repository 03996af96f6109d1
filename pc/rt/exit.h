// The end of a program: the exit-procedure chain, Halt, run-time errors and the exit
// code, kept as a DOS program's run-time keeps them.
//
// A program installs its exit procedure by keeping the previous ExitProc and pointing
// ExitProc at its own; when it runs, it puts the previous one back. On every end
// (normal return, Halt, a run-time error, a fatal signal) RunProgram calls the chain:
// each procedure is taken off ExitProc before it is called, until ExitProc is empty.
// Then the run-time writes its own error line, if there was an error.
#pragma once

#include <cstdint>
#include <string>

namespace pc::rt {

using ExitProcedure = void (*)();

struct RunState {
  ExitProcedure exit_proc = nullptr;
  int exit_code = 0;
  // Set by a run-time error or fatal signal: the line the run-time writes at the end.
  std::string error_line;
};
RunState& run_state();

// The exit procedure now in force (ExitProc) and the exit code (ExitCode).
inline ExitProcedure& ExitProc() {
  return run_state().exit_proc;
}
inline int& ExitCode() {
  return run_state().exit_code;
}
inline bool RunErrorPending() {
  return !run_state().error_line.empty();
}

// Ends the program with an exit code, through the exit chain.
[[noreturn]] void Halt(int exit_code);
// Ends the program with a run-time error (its number becomes the exit code).
[[noreturn]] void RunError(int error_number);
// Ends the program because of a signal: exit code 128 + signo.
[[noreturn]] void HaltBySignal(int signo);

// What Halt throws to unwind to RunProgram. Nothing else may catch it.
struct HaltRequest {
  int exit_code;
};

// Runs a program's main on the machine as it has been booted, then the exit chain, and
// returns the exit code. The run-time's error line, if any, goes to standard output
// through DOS after the chain.
int RunProgram(int (*program_main)());

// Records that a fatal signal ends the program: exit code 128 + signo and its line.
void NoteFatalSignal(int signo);
// Runs what is left of the exit chain at once and writes the run-time's error line (for
// a fatal signal, from its handler): never throws, runs at most once.
void RunExitChainNow();

// Text for a run-time error number, as the run-time prints it.
std::string RunErrorText(int error_number);

}  // namespace pc::rt

namespace pc::rt {
// Resets the run-time's own state at boot: the exit chain, the I/O result, FileMode,
// DosError and the console.
void ResetRuntime();
// Pieces of ResetRuntime kept by the modules that own them.
void ResetFileRuntime();
}  // namespace pc::rt
