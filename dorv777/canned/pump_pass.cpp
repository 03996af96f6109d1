/*
 * Gives the background jobs one turn per call, so a waiting loop must call it on every pass.
 */
#include "dorv777/canned/pump_pass.h"

#include "dorv777/log/printer.h"
#include "dorv777/station/program_flags.h"
#include "dorv777/station/utc_clock.h"
#include "dorv777/traffic/receive_window.h"
#include "dorv777/traffic/type_ahead.h"

namespace dorv {

void PumpOnePass() {
  ShowReceivedChar();
  PumpTransmit();
  if (!LogPrinting()) PrintPump();
  ShowClock(false);
}

}  // namespace dorv
