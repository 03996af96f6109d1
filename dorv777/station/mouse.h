// The mouse as a second keyboard: movement becomes the arrow keys, the left button Enter,
// the right button Esc and both buttons F10. There is no pointer. The driver (int 33h) is
// polled by MouseActivity only; without a driver the mouse never reports anything.
//
// Motion is collected in mickeys until it passes a threshold (larger while the menus or
// the exit confirmation run, see MenuBarDone). A vertical movement gives one code and the
// rest is dropped; a horizontal one is paid out one threshold at a time. A click is
// reported once, when the last button is let go.
//
// Every waiting loop: pump until a key is waiting or MouseActivity is true, then take
// ReadInputCode.
#pragma once

#include <cstdint>

namespace dorv {

struct MouseState {
  bool MousePresent = false;
  int16_t MotionX = 0;       // mickeys, right positive
  int16_t MotionY = 0;       // mickeys, down positive
  uint16_t ButtonEvent = 0;  // of the latest check: 0 nothing, 1 left, 2 right, 3 both
  uint16_t ButtonLatch = 0;  // buttons seen during the hold now going on
  bool ReportReady = false;  // the latest MouseActivity found something MouseKey gives
};
MouseState& mouse_state();
void ResetMouse();

inline constexpr int16_t kMouseThresholdX = 10, kMouseThresholdY = 10;
inline constexpr int16_t kMenuMouseThresholdX = 90, kMenuMouseThresholdY = 20;

void InitMouse();
bool MouseActivity();
// The code for what MouseActivity found (only after it returned true and no key is
// waiting); 0 without a mouse.
uint8_t MouseKey();

// The next code of a waiting loop: the key's KeyCode when one is waiting (letters a-z
// upper-cased when upper_case is set), else the mouse's code. When the pumps stopped
// for the mouse the mouse's code comes without another key test: the machine would
// take that second test in a row for idling and sleep before a step already due (a
// long sideways sweep paid out one threshold at a time).
uint8_t ReadInputCode(bool upper_case);

}  // namespace dorv
