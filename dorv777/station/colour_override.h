// The monochrome override of the configuration block: on a monochrome display the
// black-and-white preset replaces the seven colour fields of the block in memory (the
// program file is never touched). ResetColourOverride undoes an override made by an
// earlier run, so every run starts from the block as the program file holds it.
#pragma once

#include "dorv777/station/config_block_data.h"

namespace dorv {

struct ColourOverrideState {
  bool Overridden = false;
  config::ColourPreset SavedColours{};
};
ColourOverrideState& colour_override_state();
void ResetColourOverride();

// Start-up: BwScheme into the colour fields when the display is monochrome.
void ApplyMonochromeColours(bool is_colour);

}  // namespace dorv
