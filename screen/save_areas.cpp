// Saved screen rows and rectangles under prompts and pop-ups. Three slots each; a fourth
// save overwrites the third, and a restore with nothing saved repaints the first slot.
// A row or rectangle that does not lie on the screen is kept as an empty slot, so that
// saves and restores still pair but nothing outside the text page is read or written.
#include "pc/rt/console.h"
#include "screen/screen.h"

namespace screen {
namespace {

uint8_t WindowLeft0() {
  return static_cast<uint8_t>(pc::rt::WindMin() & 0xFF);
}
uint8_t WindowTop0() {
  return static_cast<uint8_t>(pc::rt::WindMin() >> 8);
}

uint8_t TakeSlot(uint8_t& index) {
  if (index > kSaveSlots) index = kSaveSlots;
  return index++;
}

uint8_t GiveBackSlot(uint8_t& index) {
  if (index > 1) --index;
  return index;
}

void CopyRegionRows(RegionSlot& slot, bool to_screen) {
  const ScreenState& s = screen_state();
  const int width = slot.X2 - slot.X1 + 1;
  for (int y = slot.Y2; y >= slot.Y1; --y) {
    const std::span<uint16_t> cells(slot.Cells.data() + (y - slot.Y1) * width,
                                    static_cast<std::size_t>(width));
    const uint16_t offset =
        CellOffset(static_cast<uint8_t>(slot.X1 - 1), static_cast<uint8_t>(y - 1));
    if (to_screen) {
      CopyToScreen(cells, s.VideoSegment, offset);
    } else {
      CopyFromScreen(s.VideoSegment, offset, cells);
    }
  }
}

}  // namespace

void SaveRow(uint8_t row) {
  ScreenState& s = screen_state();
  RowSlot& slot = s.RowSaveStack[TakeSlot(s.RowSaveIndex)];
  const int absolute = row + WindowTop0();
  if (row < 1 || absolute > kScreenRows) {
    slot.Row = 0;
    return;
  }
  slot.Row = static_cast<uint8_t>(absolute);
  CopyFromScreen(s.VideoSegment, CellOffset(0, static_cast<uint8_t>(absolute - 1)), slot.Cells);
}

void RestoreRow() {
  ScreenState& s = screen_state();
  const RowSlot& slot = s.RowSaveStack[GiveBackSlot(s.RowSaveIndex)];
  if (slot.Row == 0) return;
  CopyToScreen(slot.Cells, s.VideoSegment, CellOffset(0, static_cast<uint8_t>(slot.Row - 1)));
}

void SaveRegion(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
  ScreenState& s = screen_state();
  RegionSlot& slot = s.RegionSaveStack[TakeSlot(s.RegionSaveIndex)];
  const int ax1 = x1 + WindowLeft0(), ax2 = x2 + WindowLeft0();
  const int ay1 = y1 + WindowTop0(), ay2 = y2 + WindowTop0();
  if (x1 < 1 || y1 < 1 || ax1 > ax2 || ay1 > ay2 || ax2 > kScreenColumns || ay2 > kScreenRows) {
    slot.X1 = 0;
    return;
  }
  slot.X1 = static_cast<uint8_t>(ax1);
  slot.X2 = static_cast<uint8_t>(ax2);
  slot.Y1 = static_cast<uint8_t>(ay1);
  slot.Y2 = static_cast<uint8_t>(ay2);
  CopyRegionRows(slot, false);
}

void RestoreRegion() {
  ScreenState& s = screen_state();
  RegionSlot& slot = s.RegionSaveStack[GiveBackSlot(s.RegionSaveIndex)];
  if (slot.X1 == 0) return;
  CopyRegionRows(slot, true);
}

}  // namespace screen
