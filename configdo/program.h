// CONFIGDO's main program: the screen and the exit routine, the frame, the block read
// from DORV777.EXE and checked, then the editor until Esc (exit code 0).
//
// ConfigdoMain resets the state of every module first, so it can be run again and
// again on a freshly booted virtual PC.
#pragma once

namespace configdo {

int ConfigdoMain();

}  // namespace configdo
