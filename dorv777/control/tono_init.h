// Loading the station settings into the unit.
//
// InitialiseTono runs at start-up and from "Re-Initialize Tono": it puts the unit into
// the saved mode as a change from BAUDOT (its power-on state), then sends the tone pair,
// the call, the SELCAL, SEL-FEC and ARQ codes and the switch settings with fixed plain
// pauses, and lets the pumps show the unit's answer for 6 s. From the second run on the
// user is first asked to power the unit off and on.
//
// A unit whose switch the operator cannot reach (the built-in stand-in) is switched off
// and on when that question is answered, by the hook the program file installs with
// InstallRepowerHook. The hook belongs to the host the program runs on, not to a run of
// the program, so resetting the module keeps it.
#pragma once

namespace dorv {

struct TonoInitState {
  bool TonoInitialisedOnce = false;
};
TonoInitState& tono_init();
void ResetTonoInit();

void InitialiseTono();
// repower: nullptr for none.
void InstallRepowerHook(void (*repower)());

}  // namespace dorv
