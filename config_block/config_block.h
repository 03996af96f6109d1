// The configuration block that DORV777 carries inside its own program file: 28 bytes,
// the marker "ConfigurArray", the 11 settings bytes and the 4-character program version.
// CONFIGDO finds the block in DORV777.EXE by its marker and rewrites the settings bytes
// in place; DORV777 reads them straight from its initialised data.
//
// This header holds the layout (shared by both programs), the shipped values, the two
// colour presets and the printer line-end codes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace config {

// The marker and the version as texts, for CONFIGDO's search and check. DORV777 does
// not use them at run time: its block spells the bytes out, so that the marker exists
// exactly once in its program file.
inline constexpr std::string_view kConfigMarker = "ConfigurArray";
inline constexpr std::string_view kProgramVersion = "8.07";
inline constexpr std::size_t kMarkerLength = 13;
inline constexpr std::size_t kVersionLength = 4;

// What is sent after each printed line (PrinterEndOfLine).
inline constexpr uint8_t EolCr = 0;
inline constexpr uint8_t EolLf = 1;
inline constexpr uint8_t EolCrLf = 2;

// The 11 settings bytes in block order; the initialisers are the shipped values.
struct ConfigSettings {
  uint8_t OverallBackground = 0;   // 0-7
  uint8_t MainMenuBackground = 5;  // 0-7
  uint8_t SubMenuBackground = 3;   // 0-7
  uint8_t MenuForeground = 0;      // 0-15
  uint8_t TxTextForeground = 15;   // 0-15
  uint8_t RxTextForeground = 7;    // 0-15
  uint8_t MessageForeground = 14;  // 0-15
  uint8_t TonoPort = 1;            // COM1-COM4
  uint8_t PrinterPort = 1;         // LPT1-LPT2
  uint8_t PrinterEndOfLine = EolCrLf;
  uint8_t PrinterPageLength = 60;  // 0 = no paging, else 50-70
};
static_assert(sizeof(ConfigSettings) == 11);

struct ConfigBlockLayout {
  char Marker[kMarkerLength];
  ConfigSettings Settings;
  char ProgramVersion[kVersionLength];
};
static_assert(sizeof(ConfigBlockLayout) == 28);
static_assert(offsetof(ConfigBlockLayout, Marker) == 0);
static_assert(offsetof(ConfigBlockLayout, Settings) == 13);
static_assert(offsetof(ConfigBlockLayout, ProgramVersion) == 24);

// The seven colour fields in block order (OverallBackground .. MessageForeground).
using ColourPreset = std::array<uint8_t, 7>;
inline constexpr ColourPreset ColorScheme = {0, 5, 3, 0, 15, 7, 14};
inline constexpr ColourPreset BwScheme = {0, 7, 7, 0, 15, 7, 15};

// Writes a preset into the seven colour fields; the port and printer bytes stay.
inline void ApplyColourPreset(ConfigSettings& settings, const ColourPreset& preset) {
  settings.OverallBackground = preset[0];
  settings.MainMenuBackground = preset[1];
  settings.SubMenuBackground = preset[2];
  settings.MenuForeground = preset[3];
  settings.TxTextForeground = preset[4];
  settings.RxTextForeground = preset[5];
  settings.MessageForeground = preset[6];
}

}  // namespace config
