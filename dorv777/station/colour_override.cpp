#include "dorv777/station/colour_override.h"

namespace dorv {

ColourOverrideState& colour_override_state() {
  static ColourOverrideState state;
  return state;
}

void ResetColourOverride() {
  ColourOverrideState& st = colour_override_state();
  if (st.Overridden) config::ApplyColourPreset(ConfigBlock.Settings, st.SavedColours);
  st = {};
}

void ApplyMonochromeColours(bool is_colour) {
  if (is_colour) return;
  ColourOverrideState& st = colour_override_state();
  const config::ConfigSettings& s = ConfigBlock.Settings;
  if (!st.Overridden) {
    st.SavedColours = {s.OverallBackground, s.MainMenuBackground, s.SubMenuBackground,
                       s.MenuForeground,    s.TxTextForeground,   s.RxTextForeground,
                       s.MessageForeground};
    st.Overridden = true;
  }
  config::ApplyColourPreset(ConfigBlock.Settings, config::BwScheme);
}

}  // namespace dorv
