// How a PC cell shows on the terminal, as one number (its "look"), so that a frame and
// what the terminal shows can be compared cell by cell: the glyph's code and the style
// it is seen in. Cells that cannot be told apart on the screen have the same look: all
// blanks (space, 0, 255 and invisible cells) are a space, whose foreground does not
// show (BlankLook). Styles are numbered as they are first met.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pc/host/terminal/attribute_style.h"

namespace pc::host {

using Look = uint32_t;
// A look no cell has: a terminal cell whose contents are not known.
inline constexpr Look kUnknownLook = 0xFFFFFFFFu;

class LookTable {
 public:
  // Sets the table up for a colour mode; an attribute the terminal cannot show looks as
  // if it were not there.
  struct Shows {
    bool bold = true, blink = true, underline = true, reverse = true;
  };
  void Build(ColourMode mode, const Shows& shows);

  Look LookOf(uint16_t cell, bool monochrome) const {
    const Entry& e = entries_[monochrome ? 1 : 0][cell >> 8];
    const auto code = static_cast<uint8_t>(cell & 0xFF);
    if (e.invisible || code == ' ' || code == 0 || code == 0xFF) return Make(' ', e.blank_id);
    return Make(code, e.id);
  }
  // The style a cell is drawn in (for a blank, any style that satisfies its look will do).
  const CellStyle& DrawStyle(uint16_t cell, bool monochrome) const {
    return styles_[entries_[monochrome ? 1 : 0][cell >> 8].id];
  }
  // A blank in a look style (a terminal's erased cells).
  Look BlankIn(const CellStyle& look);

  static uint8_t GlyphOf(Look look) { return static_cast<uint8_t>(look >> 16); }
  const CellStyle& StyleOfLook(Look look) const { return styles_[look & 0xFFFF]; }

 private:
  struct Entry {
    uint16_t id = 0;        // the style as drawn
    uint16_t blank_id = 0;  // how a blank in it looks
    bool invisible = false;
  };
  static Look Make(uint8_t glyph, uint16_t style_id) {
    return static_cast<Look>(glyph) << 16 | style_id;
  }
  uint16_t Intern(const CellStyle& style);

  std::array<std::array<Entry, 256>, 2> entries_{};
  std::vector<CellStyle> styles_;
};

}  // namespace pc::host
