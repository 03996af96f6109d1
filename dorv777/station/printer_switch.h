// The printer switch (Alt-P): while PrinterOn holds, received text is echoed to the
// printer, from PrintPointer, the index in RxRing of the next character to print. They
// live here, below the status line, which shows the switch as "Ptr", and below the mode
// control, whose "Clear Rx Buf" sends the print position back to the ring's start; the
// print pump and the switch itself belong to the log and printing layer.
#pragma once

#include <cstdint>

namespace dorv {

struct PrinterSwitchState {
  bool PrinterOn = false;
  uint16_t PrintPointer = 0;
};
PrinterSwitchState& printer_switch_state();
void ResetPrinterSwitch();

inline bool& PrinterOn() {
  return printer_switch_state().PrinterOn;
}
inline uint16_t& PrintPointer() {
  return printer_switch_state().PrintPointer;
}

}  // namespace dorv
