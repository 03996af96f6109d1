// The virtual PC put together: BootPc resets the machine on its clock and every device
// on the board to power-on state as the configuration describes it, maps the devices
// onto the port bus, fills the BIOS data area and the default vectors, mounts the
// drives and resets the run-time, so every run starts from fresh state.
#pragma once

#include "pc/board/config.h"
#include "pc/board/devices.h"
#include "pc/machine/machine.h"

namespace pc {

void BootPc(Clock* clock, const PcConfig& config);

}  // namespace pc
