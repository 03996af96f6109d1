#include "dorv777/canned/pump_pass.h"

#include "dorv777/station/utc_clock.h"
#include "dorv777/traffic/receive_window.h"
#include "dorv777/traffic/type_ahead.h"

namespace dorv {

void PumpOnePass() {
  ShowReceivedChar();
  PumpTransmit();
  // The print pump comes here.
  ShowClock(false);
}

}  // namespace dorv
