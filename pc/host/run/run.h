// Runs one of the package's programs on the host: reads the virtual PC's settings from
// the environment (DORV_COM1..4, DORV_LPT1..2, DORV_DRIVE_x, DORV_DISPLAY, DORV_MOUSE, COMSPEC,
// DORV_SIM_SEED, DORV_SIM_QUIET, DORV_SIM_FIRST_CALL_S), boots the virtual PC on the
// host clock with the user's terminal, real serial ports, printer files and drives, runs
// the program's main through the exit chain, and gives the terminal back as it was on
// every end, a fatal signal included.
#pragma once

#include <string>

#include "pc/host/run/command_line.h"

namespace pc::host {

struct ProgramTraits {
  // The program draws on the full screen from the start (DORV777, CONFIGDO); otherwise
  // the terminal is taken over only when the program first touches the screen or keys,
  // and standard output goes straight to the host's.
  bool full_screen = true;
  // A serial device named for COM port com_number (1-4) could not be opened, which
  // standard error has been told with what to do. The program may end at once, before
  // the screen is taken: the hook returns the exit code and sets the last line for
  // standard output, or returns 0 to run on without the port.
  int (*on_port_refused)(int com_number, std::string& last_line) = nullptr;
  // A lock file (pid_lock.h) taken in the start directory for the whole run, so that one
  // such program at a time runs in a directory; nullptr for none. A directory that
  // another one runs in is refused on standard error, naming its process, and the hook
  // gives the exit code and the last line for standard output.
  const char* directory_lock = nullptr;
  int (*on_directory_busy)(std::string& last_line) = nullptr;
  // The command line, answered before anything else (command_line.h).
  int argc = 0;
  char** argv = nullptr;
  CommandLineTexts command_line;
};

int RunHostProgram(int (*program_main)(), const ProgramTraits& traits = {});

}  // namespace pc::host
