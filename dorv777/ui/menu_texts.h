// What the menu bar and the nine pull-down menus show: the titles with their columns and
// hot letters, each pull-down's place, and the item texts and item counts, which follow
// the state of the program (the mode, the tone digit, the switches, browse mode, the
// printer, the log, whether the external editor was found).
//
// Columns are those of the windows that start at screen column 2 (window column c is
// screen column c + 1); items are numbered from 1.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "dorv777/station/menu_state.h"

namespace dorv {

enum MenuNumber : uint8_t {
  kModeMenu = 0,
  kSpeedMenu = 1,
  kShiftMenu = 2,
  kBufferMenu = 3,
  kSendMenu = 4,
  kFuncMenu = 5,
  kSetUpMenu = 6,
  kMiscMenu = 7,
  kLogMenu = 8,
};

struct MenuTitle {
  std::string_view text;
  uint8_t column;
  char hot_letter;  // upper case; typed in either case
  uint8_t hot_column;
};
inline constexpr std::array<MenuTitle, kMenuCount> kMenuTitles = {{
    {" Mode ", 1, 'M', 2},
    {" Speed ", 8, 'S', 9},
    {" sHift ", 16, 'H', 18},
    {" Buffer ", 24, 'B', 25},
    {" sEnd ", 33, 'E', 35},
    {" Func ", 40, 'F', 41},
    {" set-Up ", 47, 'U', 52},
    {" mIsc ", 56, 'I', 58},
    {" Log ", 63, 'L', 64},
}};
// The sEnd title outside the transmit modes: a blank, four shaded blocks, a blank.
inline constexpr std::string_view kBlankSendTitle = " \xB0\xB0\xB0\xB0 ";
inline constexpr uint8_t kMenuBarSeparatorColumn = 68;

// Columns X1..X2 of a pull-down; its marker stands at X1 + 2.
struct PullDownPlace {
  uint8_t x1, x2;
};
inline constexpr std::array<PullDownPlace, kMenuCount> kPullDownPlaces = {
    {{1, 11}, {8, 15}, {16, 29}, {24, 48}, {33, 46}, {40, 63}, {47, 65}, {56, 78}, {63, 78}}};

// The sEnd title and its menu exist only in a transmit mode.
bool SendMenuOpen();
uint8_t ItemCount(uint8_t menu);
// The text of item 1..ItemCount of a menu as it reads now; empty past the count.
std::string_view ItemText(uint8_t menu, uint8_t item);

}  // namespace dorv
