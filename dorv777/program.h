// DORV777's main program: start-up in its fixed order, the main loop that turns keys
// and mouse events into work, and the normal end with exit code 0.
//
// DorvMain resets the state of every module first, so it can be run again and again on
// a freshly booted virtual PC.
#pragma once

namespace dorv {

int DorvMain();

}  // namespace dorv
