// The menu state shared by the menu bar, the dispatcher, the mouse and the call capture:
// MenuBarDone (true whenever neither the menus nor the exit confirmation runs), MenuIndex
// (the title selected, 0..8) and MenuItem (for each menu the item 1..7 that carries the
// marker).
#pragma once

#include <array>
#include <cstdint>

namespace dorv {

inline constexpr uint8_t kMenuCount = 9;

struct MenuState {
  bool MenuBarDone = true;
  uint8_t MenuIndex = 0;
  std::array<uint8_t, kMenuCount> MenuItem{1, 1, 1, 1, 1, 1, 1, 1, 1};
};
MenuState& menu_state();
void ResetMenuState();

}  // namespace dorv
