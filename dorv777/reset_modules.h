// Brings every module of DORV777 back to its initial state, as at program load; the
// first thing DorvMain does, so the program can be run again on a fresh machine.
#pragma once

namespace dorv {

void ResetAllModules();

}  // namespace dorv
