/*
 * Draws the virtual PC's text screen on the host terminal through ncurses. Begin picks the colour
 * mode once curses is running, and Render then compares each frame with the last one drawn and
 * passes only changed cells to DrawCell. StyleOf turns a PC attribute byte into colours or plain
 * attributes, and PairFor hands out curses colour pairs as they are first needed. Invalidate, a
 * change between monochrome and colour, or the notice for a small terminal makes the next frame
 * draw every cell.
 */
#include "pc/host/screen_renderer.h"

#include <ncurses.h>

#include <cstdio>

#include "pc/host/cp437.h"

namespace pc::host {
namespace {

// The PC's colours on an ANSI terminal: the PC counts blue as 1 and red as 4.
constexpr int kAnsiOfPc[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
// The PC's palette (00h/55h/AAh/FFh levels, brown as AA5500h) in the 256-colour cube and
// grey ramp, nearest entries.
constexpr int kXterm256OfPc[16] = {16, 19, 34, 37, 124, 127, 130, 248,
                                   240, 63, 83, 87, 203, 207, 227, 231};
// How light each of the eight base colours looks, for terminals without colour.
constexpr int kLightness[8] = {0, 1, 4, 6, 2, 3, 5, 7};

constexpr uint8_t kBlinkBit = 0x80;
constexpr uint8_t kIntenseBit = 0x08;

// The mask 77h leaves out blink and intensity, so 00h, 08h, 80h and 88h are all invisible.
// Attribute 09h gives pattern 01h and becomes bold and underlined, while F0h gives 70h and becomes
// blinking reverse.
CellStyle MdaStyle(uint8_t attr) {
  CellStyle s;
  s.blink = (attr & kBlinkBit) != 0;
  const int pattern = attr & 0x77;
  if (pattern == 0x00) {
    s.invisible = true;
    s.blink = false;
    return s;
  }
  s.bold = (attr & kIntenseBit) != 0;
  if (pattern == 0x70) {
    s.reverse = true;
    return s;
  }
  s.underline = (attr & 0x07) == 0x01;
  return s;
}

// A colour attribute on a terminal that has no colours: light backgrounds as reverse,
// bright foregrounds as bold.
CellStyle ColourOnMonoStyle(uint8_t attr) {
  CellStyle s;
  const int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
  s.blink = (attr & kBlinkBit) != 0;
  if (fg == bg) {  // same colour: nothing to see
    s.invisible = true;
    s.blink = false;
    return s;
  }
  s.bold = fg >= 8;
  // The background must be lighter than the foreground's base colour. For 70h, black on light
  // grey, 7 > 0 gives reverse; for 1Eh, yellow on blue, 1 > 5 fails and only bold is set.
  s.reverse = bg != 0 && kLightness[bg] > kLightness[fg & 7];
  return s;
}

}  // namespace

// Sixteen foregrounds on eight backgrounds make 128 combinations, and pair 0 is reserved for the
// terminal's default colours, hence more than 128 pairs for the two larger modes.
ColourMode ColourModeFor(int colours, int colour_pairs) {
  if (colours >= 256 && colour_pairs > 128) return ColourMode::k256;
  if (colours >= 16 && colour_pairs > 128) return ColourMode::k16;
  if (colours >= 8 && colour_pairs > 64) return ColourMode::k8;
  return ColourMode::kNone;
}

// Bit 7 is taken as blink, so backgrounds run from 0 to 7 only. Attribute 1Fh, white on blue,
// becomes 231 on 19 with 256 colours, 15 on 4 with 16, and bold 7 on 4 with 8, where bold stands
// for the intensity bit.
CellStyle StyleOf(uint8_t attribute, ColourMode mode, bool monochrome) {
  if (monochrome) return MdaStyle(attribute);
  if (mode == ColourMode::kNone) return ColourOnMonoStyle(attribute);
  CellStyle s;
  const int fg = attribute & 0x0F, bg = (attribute >> 4) & 0x07;
  s.blink = (attribute & kBlinkBit) != 0;
  switch (mode) {
    case ColourMode::k256:
      s.fg = kXterm256OfPc[fg];
      s.bg = kXterm256OfPc[bg];
      break;
    case ColourMode::k16:
      s.fg = kAnsiOfPc[fg];
      s.bg = kAnsiOfPc[bg];
      break;
    default:
      s.fg = kAnsiOfPc[fg & 7];
      s.bg = kAnsiOfPc[bg];
      s.bold = fg >= 8;
      break;
  }
  return s;
}

// The high byte of shape is the first scan line and the low byte the last. In colour, 0607h is 2
// lines high, and 6 <= 8 gives the normal cursor (1); 0007h is 8 high, and 24 > 8 gives the very
// visible one (2). An end before the start counts as full height.
int CursorVisibility(uint16_t shape, bool visible, bool monochrome) {
  if (!visible) return 0;
  const int start = (shape >> 8) & 0x1F, end = shape & 0x1F;
  const int lines = monochrome ? 14 : 8;
  const int height = end >= start ? end - start + 1 : lines;
  return height * 3 <= lines ? 1 : 2;
}

// Curses must already be initialised. Pair numbers from an earlier start are forgotten here,
// because start_color begins a new set.
void ScreenRenderer::Begin(bool utf8) {
  utf8_ = utf8;
  mode_ = ColourMode::kNone;
  if (has_colors() && start_color() == OK) {
    use_default_colors();
    mode_ = ColourModeFor(COLORS, COLOR_PAIRS);
  }
  pairs_.clear();
  next_pair_ = 1;
  // Lines that move are moved by the terminal (insert/delete line, scrolling regions);
  // writing never scrolls the screen by itself.
  idlok(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  Invalidate();
}

void ScreenRenderer::Invalidate() {
  last_valid_ = false;
  // No real visibility is -1, so the next Render is sure to call curs_set.
  cursor_visibility_ = -1;
  clearok(curscr, TRUE);
}

short ScreenRenderer::PairFor(int fg, int bg) {
  // Colours run from -1 to 255, so bg + 1 stays below 257 and no two combinations share a key: 231
  // on 19 gives 232 * 257 + 20 = 59644.
  const int key = (fg + 1) * 257 + (bg + 1);
  if (auto it = pairs_.find(key); it != pairs_.end()) return it->second;
  // When the pairs run out, the cell falls back to the default colours; 32767 is the largest
  // number a short can hold.
  if (next_pair_ >= COLOR_PAIRS || next_pair_ > 32767) return 0;
  const auto pair = static_cast<short>(next_pair_++);
  init_pair(pair, static_cast<short>(fg), static_cast<short>(bg));
  pairs_.emplace(key, pair);
  return pair;
}

void ScreenRenderer::DrawCell(int index, uint16_t cell, bool monochrome) {
  const int row = index / kScreenColumns, column = index % kScreenColumns;
  // The low byte is the character and the high byte its attribute: 1F41h is an A in 1Fh.
  auto code = static_cast<uint8_t>(cell & 0xFF);
  const CellStyle style = StyleOf(static_cast<uint8_t>(cell >> 8), mode_, monochrome);
  if (style.invisible) code = ' ';
  attr_t attrs = A_NORMAL;
  if (style.bold) attrs |= A_BOLD;
  if (style.blink) attrs |= A_BLINK;
  if (style.underline) attrs |= A_UNDERLINE;
  if (style.reverse) attrs |= A_REVERSE;
  const short pair = style.fg >= 0 ? PairFor(style.fg, style.bg) : 0;
  if (utf8_) {
    const wchar_t text[2] = {static_cast<wchar_t>(Cp437ToUnicode(code)), L'\0'};
    cchar_t cc;
    setcchar(&cc, text, attrs, pair, nullptr);
    mvadd_wch(row, column, &cc);
    return;
  }
  const NarrowGlyph g = Cp437Narrow(code);
  // The unsigned cast keeps a negative char from spilling into the attribute bits of chtype.
  chtype ch = static_cast<unsigned char>(g.ascii);
  if (g.acs != 0 && acs_map[static_cast<unsigned char>(g.acs)] != 0) {
    ch = acs_map[static_cast<unsigned char>(g.acs)];
  }
  mvaddch(row, column, ch | attrs | static_cast<chtype>(COLOR_PAIR(pair)));
}

void ScreenRenderer::ShowTooSmallNotice(int rows, int columns) {
  erase();
  char line[96];
  std::snprintf(line, sizeof line, "This program needs a terminal of 80 x 25;");
  mvaddnstr(0, 0, line, columns);
  if (rows > 1) {
    std::snprintf(line, sizeof line, "this one is %d x %d. Please enlarge it.", columns, rows);
    mvaddnstr(1, 0, line, columns);
  }
  curs_set(0);
  // Forgetting the visibility and the last frame makes Render restore the cursor and the whole
  // screen once the terminal is large enough.
  cursor_visibility_ = -1;
  wnoutrefresh(stdscr);
  doupdate();
  notice_shown_ = true;
  last_valid_ = false;
}

void ScreenRenderer::Render(const ScreenFrame& frame) {
  int rows = 0, columns = 0;
  getmaxyx(stdscr, rows, columns);
  if (rows < kScreenRows || columns < kScreenColumns) {
    ShowTooSmallNotice(rows, columns);
    return;
  }
  if (notice_shown_ || !last_valid_) {
    erase();
    notice_shown_ = false;
  }
  // The same cell value looks different under monochrome rules, so a change of adapter kind
  // redraws cells whose contents did not change.
  const bool all = !last_valid_ || frame.monochrome != last_monochrome_;
  for (int i = 0; i < kScreenCells; ++i) {
    const uint16_t cell = frame.cells[static_cast<size_t>(i)];
    if (all || cell != last_[static_cast<size_t>(i)]) DrawCell(i, cell, frame.monochrome);
  }
  last_ = frame.cells;
  last_valid_ = true;
  last_monochrome_ = frame.monochrome;

  const int visibility =
      CursorVisibility(frame.cursor_shape, frame.cursor_visible, frame.monochrome);
  if (visibility != cursor_visibility_) {
    curs_set(visibility);
    cursor_visibility_ = visibility;
  }
  // A program may park the cursor outside the screen; it is held at the last row or column, as
  // curses refuses a move beyond the window.
  const int row = frame.cursor_row < kScreenRows ? frame.cursor_row : kScreenRows - 1;
  const int column =
      frame.cursor_column < kScreenColumns ? frame.cursor_column : kScreenColumns - 1;
  // Drawing cells moves the curses cursor, so it is placed last, just before the refresh.
  move(row, column);
  wnoutrefresh(stdscr);
  doupdate();
}

}  // namespace pc::host
