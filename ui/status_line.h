// The status line on the status row (screen row 16): type-ahead state, mode, log and
// printer switches, the other station's call and name, each field drawn by its own
// operation so that the module that changes it can refresh it alone. All drawing goes
// through windows starting at screen column 2 (window column c is screen column c + 1);
// the UTC clock owns screen columns 71..79 of the same row.
//
// Also the menu state shared by the menu bar, the dispatcher and the mouse: MenuBarDone
// (true whenever neither the menus nor the exit confirmation runs), MenuIndex (the title
// selected, 0..8) and MenuItem (for each menu the item 1..7 that carries the marker).
#pragma once

#include <array>
#include <cstdint>

namespace dorv {

inline constexpr uint8_t kStatusRow = 16;
inline constexpr uint8_t kMenuCount = 9;

struct MenuState {
  bool MenuBarDone = true;
  uint8_t MenuIndex = 0;
  std::array<uint8_t, kMenuCount> MenuItem{1, 1, 1, 1, 1, 1, 1, 1, 1};
};
MenuState& menu_state();
void ResetMenuState();

// Start-up: clears the status row (columns 2..79) in the menu-bar colours, draws the
// clock once, sets the menu state to its start values and draws the status line.
void InitStatusRow();
// Clears screen columns 2..70 of the status row, draws the separators and the fields.
void DrawStatusLine();

void ShowTypeAheadField();  // clears StatusDirty
void ShowModeField();
void ShowLogField();
void ShowPrinterField();
void ShowHisCallField();
void ShowHisNameField();

}  // namespace dorv
