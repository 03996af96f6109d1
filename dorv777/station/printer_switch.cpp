#include "dorv777/station/printer_switch.h"

namespace dorv {
namespace {

PrinterSwitchState state;

}  // namespace

PrinterSwitchState& printer_switch_state() {
  return state;
}
void ResetPrinterSwitch() {
  state = {};
}

}  // namespace dorv
