// Browse mode over the receive ring: the frozen view, its cursor and the block marks.
#include "dorv777/traffic/browse.h"

#include "dorv777/link/serial_port.h"
#include "dorv777/station/config_block_data.h"
#include "dorv777/station/program_flags.h"
#include "dorv777/station/utc_clock.h"
#include "dorv777/traffic/receive_window.h"
#include "pc/machine/machine.h"
#include "pc/rt/console.h"
#include "screen/key_codes.h"
#include "screen/screen.h"

namespace dorv {
namespace {

BrowseState g_browse;

constexpr char kLf = '\n';
constexpr uint8_t kBlink = 0x80;
constexpr uint8_t kPageLines = kRxWindowLines - 1;  // 13
// The browse indicator over the clock on the status row.
constexpr uint8_t kIndicatorColumn = 71;
constexpr std::string_view kIndicatorFrame = "<      >";
constexpr std::string_view kIndicatorText = "BROWSE";

// Text-mode attribute: foreground in bits 0-3, background in bits 4-6, and bit 7 left clear for
// kBlink. Foreground 14 on background 1 gives 0x1E.
uint8_t Attribute(uint8_t foreground, uint8_t background) {
  return static_cast<uint8_t>(((background & 0x07) << 4) | (foreground & 0x0F));
}
// The cast to uint8_t keeps a character above 127 from being sign-extended into the attribute
// byte.
uint16_t MakeCell(char c, uint8_t attribute) {
  return static_cast<uint16_t>(attribute << 8 | static_cast<uint8_t>(c));
}

// A ring position as a screen cell: LF as a blank, own text in its own colour.
char CellChar(uint16_t index) {
  const char c = RingChar(index);
  return c == kLf ? ' ' : c;
}
uint16_t NormalCell(uint16_t index) {
  const bool own = (RxRing[index & kRxRingLast] & kOwnTextBit) != 0;
  const uint8_t fg = own ? Cfg().TxTextForeground : Cfg().RxTextForeground;
  return MakeCell(CellChar(index), Attribute(fg, Cfg().OverallBackground));
}
// The receive colours are swapped, for own text too. Attribute keeps three background bits, so a
// bright text colour such as 14 becomes background 6.
uint16_t MarkedCell(uint16_t index) {
  return MakeCell(CellChar(index), Attribute(Cfg().OverallBackground, Cfg().RxTextForeground));
}
uint16_t CursorCell(uint16_t cell) {
  return MakeCell(static_cast<char>(cell & 0xFF),
                  Attribute(Cfg().MenuForeground, Cfg().MainMenuBackground));
}

// Window column and row to the 0-based screen cell: the window starts at screen (2, 2).
uint16_t ViewCell(uint8_t x, uint8_t y) {
  return screen::ReadCell(static_cast<uint8_t>(x + kRxWindowLeft - 2),
                          static_cast<uint8_t>(y + kRxWindowTop - 2));
}
void PutViewCell(uint8_t x, uint8_t y, uint16_t cell) {
  screen::WriteCell(static_cast<uint8_t>(x + kRxWindowLeft - 2),
                    static_cast<uint8_t>(y + kRxWindowTop - 2), cell);
}

bool IsMark(uint16_t index) {
  return g_browse.BlockMark1 == index || g_browse.BlockMark2 == index;
}
// Forward distance round the ring; the mask handles the wrap. From kRxRingLast - 1 to 3 it is 5.
uint16_t Distance(uint16_t from, uint16_t to) {
  return static_cast<uint16_t>((to - from) & kRxRingLast);
}

// One line of the view, named by its preceding LF: how many characters it shows and
// whether it ends at BrowseEnd; otherwise next_lf is the LF that ends it.
struct ViewLine {
  uint8_t length = 0;
  bool at_end = false;
  uint16_t next_lf = 0;
};
ViewLine LineAt(uint16_t lf) {
  ViewLine line;
  if (lf == g_browse.BrowseEnd) {
    line.at_end = true;
    return line;
  }
  uint16_t q = RingNext(lf);
  for (;;) {
    // LF is tested before the end of the text. When BrowseEnd itself is an LF, this line ends
    // normally with next_lf = BrowseEnd, and the next call returns an empty last line with at_end
    // set.
    if (RingChar(q) == kLf) {
      line.next_lf = q;
      return line;
    }
    // A line of the ring never holds more than a window row; a longer one is cut here.
    if (line.length < kRxLineLength) ++line.length;
    if (q == g_browse.BrowseEnd) {
      line.at_end = true;
      return line;
    }
    q = RingNext(q);
  }
}

// Where a ring position stands in the view; false when it is not visible.
bool ViewPositionOf(uint16_t index, uint8_t& x, uint8_t& y) {
  uint16_t lf = g_browse.BrowseTop;
  for (uint8_t row = 1; row <= kRxWindowLines; ++row) {
    const ViewLine line = LineAt(lf);
    // An empty line has no character to point at, so its preceding LF stands for it in column 1.
    if (index == lf && line.length == 0) {
      x = 1;
      y = row;
      return true;
    }
    // The first character after the LF is at distance 1, so the distance is the window column.
    const uint16_t offset = Distance(lf, index);
    if (offset >= 1 && offset <= line.length) {
      x = static_cast<uint8_t>(offset);
      y = row;
      return true;
    }
    if (line.at_end) return false;
    lf = line.next_lf;
  }
  return false;
}

// LineBack and LineForward move a line index one line; they return whether it moved.
bool LineBack(uint16_t& p) {
  // RxHead bounds the walk. If it is reached before an LF, p stays unchanged and BrowseCanBack
  // goes off, which stops ScrollBack.
  const uint16_t head = serial_port().RxHead;
  uint16_t q = p;
  for (;;) {
    q = RingPrev(q);
    if (q == head) {
      g_browse.BrowseCanBack = false;
      return false;
    }
    if (RingChar(q) == kLf) {
      p = q;
      return true;
    }
  }
}
// An LF at BrowseEnd does not count as a line to move to: p stays unchanged and BrowseCanForward
// goes off. ScrollForward handles that last empty line itself.
bool LineForward(uint16_t& p) {
  uint16_t q = p;
  while (q != g_browse.BrowseEnd) {
    q = RingNext(q);
    if (q == g_browse.BrowseEnd) break;
    if (RingChar(q) == kLf) {
      p = q;
      return true;
    }
  }
  g_browse.BrowseCanForward = false;
  return false;
}

// The row must be blank already, since only the line's own characters are written. A mark on the
// preceding LF goes to column 1, where the first character of a line with text then covers it.
void DrawBrowseLine(uint16_t p, uint8_t row) {
  if (p == g_browse.BrowseEnd) return;
  if (IsMark(p)) PutViewCell(1, row, MarkedCell(p));
  uint16_t q = RingNext(p);
  for (uint8_t column = 1; column <= kRxLineLength && RingChar(q) != kLf; ++column) {
    PutViewCell(column, row, IsMark(q) ? MarkedCell(q) : NormalCell(q));
    if (q == g_browse.BrowseEnd) break;
    q = RingNext(q);
  }
}

// Row 1 of the view made blank by moving the rows down (insert) or up (delete).
void ShiftView(bool down) {
  screen::PushCursor(screen::CursorCode::kHidden);
  screen::PushWindow(kRxWindowLeft, kRxWindowTop, kRxWindowRight, kRxWindowBottom);
  screen::PushColour(Cfg().RxTextForeground, Cfg().OverallBackground);
  // InsLine and DelLine work at the cursor's row, so the cursor goes to the top first.
  pc::rt::GotoXY(1, 1);
  if (down) {
    pc::rt::InsLine();
  } else {
    // Deleting row 1 moves the others up and leaves the bottom row blank for the line coming into
    // view.
    pc::rt::DelLine();
  }
  screen::PopColour();
  screen::PopWindow();
  screen::PopCursor();
}

void ScrollBack() {
  BrowseState& b = g_browse;
  if (!b.BrowseCanBack) return;
  if (LineBack(b.BrowseTop)) {
    b.BrowseScrolled = true;
    ShiftView(true);
    DrawBrowseLine(b.BrowseTop, 1);
    // BrowseBottom follows BrowseTop so that a later ScrollForward continues from the line now at
    // the bottom.
    LineBack(b.BrowseBottom);
    b.BrowseCanForward = true;
  }
  screen::FlushKeyboard();  // a held key does not queue moves
}

void ScrollForward() {
  BrowseState& b = g_browse;
  // Before the first scroll back, the end of the text is already in view and there is nothing to
  // scroll to.
  if (!b.BrowseScrolled || !b.BrowseCanForward) return;
  if (LineForward(b.BrowseBottom)) {
    ShiftView(false);
    DrawBrowseLine(b.BrowseBottom, kRxWindowLines);
    LineForward(b.BrowseTop);
  } else if (RingChar(b.BrowseEnd) == kLf) {
    // The text ends with a line end: the empty line after it comes into view.
    ShiftView(false);
    // One position past the last LF is enough, as LineBack from there returns to that LF. This
    // branch runs once, because the failed LineForward cleared BrowseCanForward; ScrollBack sets
    // it again.
    b.BrowseBottom = RingNext(b.BrowseBottom);
    LineForward(b.BrowseTop);
    if (IsMark(b.BrowseEnd)) PutViewCell(1, kRxWindowLines, MarkedCell(b.BrowseEnd));
  }
  b.BrowseCanBack = true;
  screen::FlushKeyboard();
}

// The ring position under the cursor, by walking the view from its top; the cursor
// moves back to the last character when its row or the text ends before it.
uint16_t CursorIndex(uint8_t& x, uint8_t y) {
  uint16_t lf = g_browse.BrowseTop;
  for (uint8_t row = 1;; ++row) {
    const ViewLine line = LineAt(lf);
    if (row == y || line.at_end) {
      // On a line of 20 characters a cursor at column 35 moves to 20, and the result is lf + 20.
      // An empty line gives column 1 and its LF.
      if (row != y || line.length == 0 || x > line.length) {
        x = line.length == 0 ? 1 : line.length;
      }
      return line.length == 0 ? lf : static_cast<uint16_t>((lf + x) & kRxRingLast);
    }
    lf = line.next_lf;
  }
}

// Saves the cell before painting the cursor over it. A cursor already on the screen must be taken
// off first, or its saved cell is lost and its colours stay behind.
void MoveCursorTo(uint8_t x, uint8_t y) {
  BrowseState& b = g_browse;
  b.BrowseCursorX = x;
  b.BrowseCursorY = y;
  b.BrowseCursorCell = ViewCell(x, y);
  PutViewCell(x, y, CursorCell(b.BrowseCursorCell));
}

void SetBlockMark(uint16_t& mark) {
  BrowseState& b = g_browse;
  uint8_t x = b.BrowseCursorX;
  const uint8_t y = b.BrowseCursorY;
  // The mark is kept as a ring position, not a screen position, so it stays on its character when
  // the view scrolls.
  mark = CursorIndex(x, y);
  PutViewCell(b.BrowseCursorX, b.BrowseCursorY, b.BrowseCursorCell);
  MoveCursorTo(x, y);
  // The cursor's colours stay on the mark when the cursor moves on.
  b.BrowseCursorCell = ViewCell(x, y);
}

void ShowBrowseIndicator() {
  const config::ConfigSettings& cfg = Cfg();
  // WriteCell counts rows and columns from 0, kStatusRow and kIndicatorColumn from 1.
  const uint8_t row0 = kStatusRow - 1;
  const uint8_t frame = Attribute(cfg.MessageForeground, cfg.MainMenuBackground) | kBlink;
  const uint8_t text = Attribute(cfg.MessageForeground, cfg.MainMenuBackground);
  for (std::size_t i = 0; i < kIndicatorFrame.size(); ++i) {
    screen::WriteCell(static_cast<uint8_t>(kIndicatorColumn - 1 + i), row0,
                      MakeCell(kIndicatorFrame[i], frame));
  }
  // Written over the six inner cells of the frame, so only the two brackets blink.
  for (std::size_t i = 0; i < kIndicatorText.size(); ++i) {
    screen::WriteCell(static_cast<uint8_t>(kIndicatorColumn + i), row0,
                      MakeCell(kIndicatorText[i], text));
  }
}

void MoveCursor(uint8_t code) {
  BrowseState& b = g_browse;
  switch (code) {
    case screen::kKeyUp:
      if (b.BrowseCursorY == 1) {
        ScrollBack();
      } else {
        --b.BrowseCursorY;
      }
      break;
    case screen::kKeyDown:
      if (b.BrowseCursorY == kRxWindowLines) {
        ScrollForward();
      } else {
        ++b.BrowseCursorY;
      }
      break;
    case screen::kKeyRight:
      // No range check here: BrowseKey turns back a move past either edge before it calls this.
      ++b.BrowseCursorX;
      break;
    case screen::kKeyLeft:
      --b.BrowseCursorX;
      break;
    case screen::kKeyPgUp:
      if (b.BrowseCanBack) {
        // 13 of the 14 rows pass, so one line stays in view. ScrollBack returns at once when the
        // oldest line is reached, so the loop may run on.
        for (uint8_t i = 0; i < kPageLines; ++i) ScrollBack();
      } else {
        b.BrowseCursorY = 1;
      }
      break;
    case screen::kKeyPgDn:
      if (b.BrowseCanForward) {
        for (uint8_t i = 0; i < kPageLines; ++i) ScrollForward();
      } else {
        b.BrowseCursorY = kRxWindowLines;
      }
      break;
    case screen::kKeyCtrlRight:
      b.BrowseCursorX = kRxLineLength;
      break;
    case screen::kKeyCtrlLeft:
      b.BrowseCursorX = 1;
      break;
    default:
      break;
  }
}

// Must name the same keys as MoveCursor; a key missing here never reaches it.
bool IsBrowseMove(uint8_t code) {
  switch (code) {
    case screen::kKeyUp:
    case screen::kKeyDown:
    case screen::kKeyLeft:
    case screen::kKeyRight:
    case screen::kKeyPgUp:
    case screen::kKeyPgDn:
    case screen::kKeyCtrlLeft:
    case screen::kKeyCtrlRight:
      return true;
    default:
      return false;
  }
}

}  // namespace

BrowseState& browse_state() {
  return g_browse;
}
void ResetBrowse() {
  g_browse = {};
}

bool BothMarksSet() {
  return g_browse.BlockMark1 != kNoMark && g_browse.BlockMark2 != kNoMark;
}

void EnterBrowse() {
  BrowseState& b = g_browse;
  // Set before the indicator is drawn, so that ShowClock no longer writes over those columns.
  BrowseActive() = true;
  ClearBlockMarks();
  // RxTail is read with interrupts off; RestoreFlags brings back the caller's interrupt state
  // instead of simply enabling them.
  const uint16_t flags = pc::SaveFlags();
  pc::DisableInterrupts();
  b.BrowseEnd = serial_port().RxTail;
  pc::RestoreFlags(flags);
  b.BrowseCanForward = false;
  b.BrowseCanBack = true;
  b.BrowseScrolled = false;

  screen::PushWindow(kRxWindowLeft, kRxWindowTop, kRxWindowRight, kRxWindowBottom);
  // Saved before a cursor, mark or scroll changes the window; LeaveBrowse puts this picture back.
  screen::SaveRegion(1, 1, kRxLineLength, kRxWindowLines);
  screen::PopWindow();
  ShowBrowseIndicator();

  // The view ends one position before the tail read above. BrowseEnd then stays fixed, which keeps
  // the view frozen.
  b.BrowseEnd = RingPrev(b.BrowseEnd);
  b.BrowseBottom = b.BrowseEnd;
  // The step limit ends the search in a ring that holds no LF.
  for (uint16_t steps = 0; RingChar(b.BrowseBottom) != kLf && steps < kRxRingLast; ++steps) {
    b.BrowseBottom = RingPrev(b.BrowseBottom);
  }
  b.BrowseTop = b.BrowseBottom;
  // Thirteen lines back puts BrowseTop on row 1 with BrowseBottom on row 14. With less text,
  // LineBack stops at the oldest line and clears BrowseCanBack.
  for (uint8_t i = 0; i < kPageLines; ++i) LineBack(b.BrowseTop);

  b.BrowseCursorX = 1;
  b.BrowseCursorY = kRxWindowLines;
  b.BrowseJustEntered = true;
}

void LeaveBrowse() {
  screen::RestoreRegion();
  // Must come before ShowClock, which returns at once while browse mode is active. The forced draw
  // replaces the indicator.
  BrowseActive() = false;
  ShowClock(true);
  g_browse.BlockMark1 = kNoMark;
  g_browse.BlockMark2 = kNoMark;
  program_state().BlockMarked = false;
}

// With both marks set a further call changes nothing; one has to be cleared first.
void PlaceBlockMark() {
  BrowseState& b = g_browse;
  if (b.BlockMark1 == kNoMark) {
    SetBlockMark(b.BlockMark1);
  } else if (b.BlockMark2 == kNoMark) {
    SetBlockMark(b.BlockMark2);
  }
  program_state().BlockMarked = BothMarksSet();
}

void ClearBlockMarks() {
  BrowseState& b = g_browse;
  if (BrowseActive()) {
    // With the cursor on a mark, only that mark is removed and the other stays.
    for (uint16_t* mark : {&b.BlockMark1, &b.BlockMark2}) {
      uint8_t x = 0, y = 0;
      if (*mark != kNoMark && ViewPositionOf(*mark, x, y) && x == b.BrowseCursorX &&
          y == b.BrowseCursorY) {
        // The cursor still covers this cell, so the plain colours go into the saved cell and
        // appear when the cursor moves away.
        b.BrowseCursorCell = NormalCell(*mark);
        *mark = kNoMark;
        program_state().BlockMarked = false;
        return;
      }
    }
    for (const uint16_t mark : {b.BlockMark1, b.BlockMark2}) {
      uint8_t x = 0, y = 0;
      // A mark outside the view needs no repainting: its position is forgotten below, and
      // DrawBrowseLine later draws it as plain text.
      if (mark != kNoMark && ViewPositionOf(mark, x, y)) PutViewCell(x, y, NormalCell(mark));
    }
  }
  b.BlockMark1 = kNoMark;
  b.BlockMark2 = kNoMark;
  program_state().BlockMarked = false;
}

void BrowseKey(uint8_t code) {
  BrowseState& b = g_browse;
  b.BrowseJustEntered = false;
  if (!BrowseActive()) {
    // Outside browse mode only PgUp acts, and it opens the mode.
    if (code != screen::kKeyPgUp) return;
    EnterBrowse();
  } else if (code == screen::kKeyEnd) {
    LeaveBrowse();
    return;
  } else if (code == screen::kKeyIns) {
    PlaceBlockMark();
    return;
  } else if (code == screen::kKeyEsc) {
    ClearBlockMarks();
    return;
  }
  if (!IsBrowseMove(code)) return;
  const bool rightwards = code == screen::kKeyRight || code == screen::kKeyCtrlRight;
  const bool leftwards = code == screen::kKeyLeft || code == screen::kKeyCtrlLeft;
  // Keeps BrowseCursorX within 1..kRxLineLength, and returns before the cursor is touched.
  if ((rightwards && b.BrowseCursorX == kRxLineLength) || (leftwards && b.BrowseCursorX == 1)) {
    return;
  }
  // EnterBrowse sets this flag, so the PgUp that opens browse mode only shows the cursor and does
  // not scroll as well.
  if (!b.BrowseJustEntered) {
    // The covered cell goes back before the move, because a scroll would otherwise carry the
    // cursor's colours along with the text.
    PutViewCell(b.BrowseCursorX, b.BrowseCursorY, b.BrowseCursorCell);
    MoveCursor(code);
  }
  // Runs after any scroll, so the cell it saves is the one now in view at that place.
  MoveCursorTo(b.BrowseCursorX, b.BrowseCursorY);
}

}  // namespace dorv
