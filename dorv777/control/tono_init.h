// Loading the station settings into the unit.
//
// InitialiseTono runs at start-up and from "Re-Initialize Tono": it puts the unit into
// the saved mode as a change from BAUDOT (its power-on state), then sends the tone pair,
// the call, the SELCAL, SEL-FEC and ARQ codes and the switch settings with fixed plain
// pauses, and lets the pumps show the unit's answer for 6 s. From the second run on the
// user is first asked to power the unit off and on.
#pragma once

namespace dorv {

struct TonoInitState {
  bool TonoInitialisedOnce = false;
};
TonoInitState& tono_init();
void ResetTonoInit();

void InitialiseTono();

}  // namespace dorv
