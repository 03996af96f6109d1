#include "dorv777/station/program_flags.h"

namespace dorv {

ProgramState& program_state() {
  static ProgramState state;
  return state;
}

void ResetProgram() {
  program_state() = {};
}

}  // namespace dorv
