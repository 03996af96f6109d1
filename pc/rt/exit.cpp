/*
 * Takes a program from its main to its final exit code. Halt, RunError and HaltBySignal throw a
 * HaltRequest that RunProgram catches; it stores the code, unwinds the machine, runs the exit
 * procedures and writes the error line. RunExitChainNow does that closing work without a throw to
 * RunProgram. Both paths share exit_chain_done, so the chain starts at most once between two calls
 * of ResetRuntime.
 */
#include "pc/rt/exit.h"

#include <exception>
#include <new>

#include "pc/machine/machine.h"
#include "pc/rt/console.h"
#include "pc/rt/files.h"
#include "pc/rt/host_notice.h"

namespace pc::rt {
namespace {

// The numbers are Linux's, and some differ on other systems. An unlisted one gives null, and
// NoteFatalSignal then prints the number itself.
const char* SignalName(int signo) {
  switch (signo) {
    case 1:
      return "SIGHUP";
    case 2:
      return "SIGINT";
    case 3:
      return "SIGQUIT";
    case 4:
      return "SIGILL";
    case 5:
      return "SIGTRAP";
    case 6:
      return "SIGABRT";
    case 7:
      return "SIGBUS";
    case 8:
      return "SIGFPE";
    case 10:
      return "SIGUSR1";
    case 11:
      return "SIGSEGV";
    case 12:
      return "SIGUSR2";
    case 13:
      return "SIGPIPE";
    case 14:
      return "SIGALRM";
    case 15:
      return "SIGTERM";
    case 16:
      return "SIGSTKFLT";
    case 24:
      return "SIGXCPU";
    case 25:
      return "SIGXFSZ";
    case 26:
      return "SIGVTALRM";
    case 27:
      return "SIGPROF";
    case 29:
      return "SIGIO";
    case 30:
      return "SIGPWR";
    case 31:
      return "SIGSYS";
    default:
      return nullptr;
  }
}

// Each procedure is taken off the chain before it runs, so one that ends the program
// again (Halt inside an exit procedure) only changes the exit code.
void RunExitChain() {
  constexpr int kMaxProcedures = 64;  // a chain that keeps re-installing itself ends here
  for (int i = 0; i < kMaxProcedures && ExitProc() != nullptr; ++i) {
    ExitProcedure p = ExitProc();
    ExitProc() = nullptr;
    try {
      p();
    } catch (const HaltRequest& h) {
      // The latest request wins. A RunError inside an exit procedure has also replaced error_line
      // by now, so the line written afterwards matches the new code.
      ExitCode() = h.exit_code;
    } catch (...) {
      // An exit procedure that fails leaves the rest of the chain to run.
    }
  }
}

void WriteErrorLine() {
  if (!run_state().error_line.empty()) {
    WriteStdout(run_state().error_line);
    WriteStdout("\r\n");
  }
}

// Set before the chain runs, not after, so a fatal signal raised inside an exit procedure cannot
// start the chain a second time.
bool exit_chain_done = false;

}  // namespace

RunState& run_state() {
  static RunState state;
  return state;
}

void ResetRuntime() {
  run_state() = {};
  exit_chain_done = false;
  ResetFileRuntime();
  ResetHostNotices();
  InitConsole();
}

void Halt(int exit_code) {
  throw HaltRequest{exit_code};
}

void RunError(int error_number) {
  // Stored before the throw because HaltRequest carries only the number.
  run_state().error_line = RunErrorText(error_number);
  throw HaltRequest{error_number};
}

// Returns instead of throwing, so the caller can go on to RunExitChainNow. Signal 11 gives
// "Terminated by signal SIGSEGV" and exit code 139.
void NoteFatalSignal(int signo) {
  const char* name = SignalName(signo);
  run_state().error_line =
      std::string("Terminated by signal ") + (name != nullptr ? name : std::to_string(signo));
  ExitCode() = 128 + signo;
}

void HaltBySignal(int signo) {
  NoteFatalSignal(signo);
  // The code is passed again because RunProgram overwrites ExitCode with the thrown value.
  throw HaltRequest{128 + signo};
}

std::string RunErrorText(int error_number) {
  const char* what = nullptr;
  switch (error_number) {
    case 200:
      what = "Division by zero";
      break;
    case 201:
      what = "Range check error";
      break;
    case 202:
      what = "Stack overflow error";
      break;
    case 203:
      what = "Heap overflow error";
      break;
    case 204:
      what = "Invalid pointer operation";
      break;
    case 205:
      what = "Floating point overflow";
      break;
    case 207:
      what = "Invalid floating point operation";
      break;
    case 215:
      what = "Arithmetic overflow error";
      break;
    case 216:
      what = "General protection fault";
      break;
    case 217:
      what = "Unhandled exception";
      break;
    default:
      break;
  }
  // 200 gives "Runtime error 200: Division by zero."; a number without a text, such as 100, gives
  // "Runtime error 100."
  std::string line = "Runtime error " + std::to_string(error_number);
  if (what != nullptr) line += std::string(": ") + what;
  return line + ".";
}

int RunProgram(int (*program_main)()) {
  int code = 0;
  try {
    code = program_main();
  } catch (const HaltRequest& h) {
    code = h.exit_code;
  } catch (const std::bad_alloc&) {
    // This handler must stay ahead of the std::exception one, which would also catch bad_alloc and
    // report 217.
    run_state().error_line = RunErrorText(203);
    code = 203;
  } catch (const std::exception&) {
    run_state().error_line = RunErrorText(217);
    code = 217;
  }
  // Stored before the chain so that exit procedures can read and change it; the return below
  // therefore reads ExitCode, not code.
  ExitCode() = code;
  machine().UnwindForExit();
  if (!exit_chain_done) {
    exit_chain_done = true;
    RunExitChain();
    WriteErrorLine();
  }
  return ExitCode();
}

void RunExitChainNow() {
  if (exit_chain_done) return;
  exit_chain_done = true;
  machine().UnwindForExit();
  try {
    RunExitChain();
    WriteErrorLine();
  } catch (...) {
  }
}

}  // namespace pc::rt
