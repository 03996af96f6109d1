// Runs one of the package's programs on the host: reads the virtual PC's settings from
// the environment (DORV_COM1..4, DORV_LPT1..2, DORV_DRIVE_x, DORV_DISPLAY, DORV_MOUSE, COMSPEC,
// DORV_SIM_SEED, DORV_SIM_QUIET, DORV_SIM_FIRST_CALL_S), boots the virtual PC on the
// host clock with the user's terminal, real serial ports, printer files and drives, runs
// the program's main through the exit chain, and gives the terminal back as it was on
// every end, a fatal signal included.
#pragma once

namespace pc::host {

struct ProgramTraits {
  // The program draws on the full screen from the start (DORV777, CONFIGDO); otherwise
  // the terminal is taken over only when the program first touches the screen or keys,
  // and standard output goes straight to the host's.
  bool full_screen = true;
};

int RunHostProgram(int (*program_main)(), const ProgramTraits& traits = {});

}  // namespace pc::host
