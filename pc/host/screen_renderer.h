// Draws the PC's 80 x 25 text screen on the user's terminal through ncurses (wide
// characters): each cell's code page 437 glyph, its colours (16 colours; an 8-colour
// terminal shows bright foregrounds as bold, a 256-colour one the PC's own palette) and
// blink; on a monochrome display (MDA) or a terminal without colours the MDA attribute
// meanings (underline, intense, reverse, invisible). The cursor shows where the PC's is,
// hidden, normal or very visible by its shape.
//
// Only cells that changed since the last frame are handed to ncurses, which with idlok
// moves scrolled lines with the terminal's own scrolling instead of redrawing them. A
// terminal smaller than 80 x 25 shows a notice instead until it is large enough.
//
// The renderer works on the ncurses screen in force (stdscr); bringing ncurses up and
// down is the terminal's business.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>

#include "pc/hw/video.h"

namespace pc::host {

struct ScreenFrame {
  std::array<uint16_t, kScreenCells> cells{};
  int cursor_row = 0;
  int cursor_column = 0;
  uint16_t cursor_shape = 0x0607;
  bool cursor_visible = true;
  bool monochrome = false;  // the adapter is an MDA: its attribute meanings apply
};

enum class ColourMode : uint8_t { kNone, k8, k16, k256 };
ColourMode ColourModeFor(int colours, int colour_pairs);

// How one attribute byte looks on the terminal. Colours are terminal colour numbers,
// -1 for the terminal's default.
struct CellStyle {
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool blink = false;
  bool underline = false;
  bool reverse = false;
  bool invisible = false;
  bool operator==(const CellStyle&) const = default;
};
CellStyle StyleOf(uint8_t attribute, ColourMode mode, bool monochrome);

// curs_set's visibility for a cursor: 0 hidden, 1 normal (a thin underline), 2 very
// visible (half or full block).
int CursorVisibility(uint16_t shape, bool visible, bool monochrome);

class ScreenRenderer {
 public:
  // Call once ncurses is up: looks at the terminal's colours and sets the screen up.
  void Begin(bool utf8);
  // Draws what changed and puts the cursor where the frame has it.
  void Render(const ScreenFrame& frame);
  // The next Render draws everything (after a resize or a child program's output).
  void Invalidate();
  ColourMode colour_mode() const { return mode_; }

 private:
  void DrawCell(int index, uint16_t cell, bool monochrome);
  void ShowTooSmallNotice(int rows, int columns);
  short PairFor(int fg, int bg);

  bool utf8_ = true;
  ColourMode mode_ = ColourMode::kNone;
  std::array<uint16_t, kScreenCells> last_{};
  bool last_valid_ = false;
  bool last_monochrome_ = false;
  bool notice_shown_ = false;
  int cursor_visibility_ = -1;
  // Colour pairs made so far, by foreground * 256 + background.
  std::unordered_map<int, short> pairs_;
  int next_pair_ = 1;
};

}  // namespace pc::host
