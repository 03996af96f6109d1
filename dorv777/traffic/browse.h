// Browse mode: the receive window frozen and scrolled back through the receive ring with
// a cursor, and the two block marks that choose what "Save Block to Disk" writes.
//
// PgUp enters browse mode (the view is then exactly what the receive window showed),
// End leaves it (the saved window comes back and the receive pump catches up with what
// arrived meanwhile). Up, Down, Left, Right, PgUp, PgDn, Ctrl-Left and Ctrl-Right move
// the cursor and scroll the view; Ins places a mark under the cursor, Esc removes the
// mark under the cursor or else both. BrowseKey takes all of these keys and decides by
// BrowseActive (dorv777/station/program_flags.h), which also holds the receive pump and
// the clock. The view is read from RxRing by index and never consumes it.
//
// Positions are receive-window coordinates: column 1-78, row 1-14. A line is named by
// the line feed that precedes it.
#pragma once

#include <cstdint>

namespace dorv {

// A block mark that is not set.
inline constexpr uint16_t kNoMark = 65535;

struct BrowseState {
  uint16_t BrowseEnd = 0;     // the last character that can be browsed
  uint16_t BrowseTop = 0;     // the line feed before the view's top line
  uint16_t BrowseBottom = 0;  // the line feed before the view's bottom line
  bool BrowseCanBack = false;
  bool BrowseCanForward = false;
  bool BrowseScrolled = false;
  uint8_t BrowseCursorX = 1;
  uint8_t BrowseCursorY = 14;
  uint16_t BrowseCursorCell = 0;  // the cell the cursor covers
  bool BrowseJustEntered = false;
  uint16_t BlockMark1 = kNoMark;
  uint16_t BlockMark2 = kNoMark;
};
BrowseState& browse_state();
void ResetBrowse();

// One of the browse keys (KeyCodes of screen/key_codes.h); any other key does nothing.
void BrowseKey(uint8_t code);
void EnterBrowse();
void LeaveBrowse();
void PlaceBlockMark();
void ClearBlockMarks();
// Both ends of a block are marked. The menus read the same as BlockMarked in
// dorv777/station/program_flags.h ("Save Block to Disk"), which browse keeps up to date.
bool BothMarksSet();

}  // namespace dorv
