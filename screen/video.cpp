// Adapter detection, the program's video mode, and direct access to the text page.
#include <algorithm>

#include "pc/bios/bios.h"
#include "pc/board/devices.h"
#include "pc/machine/machine.h"
#include "pc/rt/console.h"
#include "screen/screen.h"

namespace screen {
namespace {

ScreenState state;

// int 10h functions.
constexpr uint8_t kSetMode = 0x00;
constexpr uint8_t kSetCursorShape = 0x01;
constexpr uint8_t kReadCursor = 0x03;
constexpr uint8_t kCurrentMode = 0x0F;
constexpr uint8_t kEgaInfo = 0x12;
constexpr uint16_t kVgaStateSizeAx = 0x1C00;
constexpr uint16_t kVgaStateSizeCx = 0x0007;
constexpr uint8_t kVgaStateSizeAnswer = 0x1C;
constexpr uint16_t kVgaDisplayAx = 0x1200;
constexpr uint8_t kVgaDisplayBl = 0x32;
constexpr uint8_t kVgaDisplayAnswer = 0x12;
constexpr uint8_t kEgaInfoBl = 0x10;
constexpr uint16_t kEgaInfoCxPreset = 0xFFFF;

// CGA status register: the retrace bits the snow-free copy waits on.
constexpr uint16_t kCgaStatusPort = 0x3DA;
constexpr uint8_t kStatusHorizontalRetrace = 0x01;  // or display disabled
constexpr uint8_t kStatusVerticalRetrace = 0x08;

constexpr uint16_t kBytesPerCell = 2;
constexpr uint16_t kBytesPerRow = kScreenColumns * kBytesPerCell;

// Hands back the active display page as well, because the BIOS keeps a cursor for each page and
// DetectVideo needs the right one.
uint8_t CurrentVideoMode(uint8_t& page) {
  pc::Regs r;
  r.set_ah(kCurrentMode);
  pc::bios::Int10(r);
  page = r.bh();
  return r.al();
}

void SetVideoMode(uint8_t mode) {
  pc::Regs r;
  r.set_ah(kSetMode);
  r.set_al(mode);
  pc::bios::Int10(r);
  // The mode change cleared the screen; the console starts over on the whole screen.
  pc::rt::InitConsole();
}

// Either answer is enough. Both requests go out with AL 0, and a BIOS that knows the function puts
// the function number in AL, so any other value means it was not recognised.
bool VgaPresent() {
  pc::Regs r;
  r.ax = kVgaStateSizeAx;
  r.cx = kVgaStateSizeCx;
  pc::bios::Int10(r);
  if (r.al() == kVgaStateSizeAnswer) return true;
  r = {};
  r.ax = kVgaDisplayAx;
  r.set_bl(kVgaDisplayBl);
  pc::bios::Int10(r);
  return r.al() == kVgaDisplayAnswer;
}

bool EgaPresent() {
  pc::Regs r;
  r.set_ah(kEgaInfo);
  r.set_bl(kEgaInfoBl);
  // A BIOS without this function leaves CX alone, so a preset that comes back unchanged means no
  // EGA.
  r.cx = kEgaInfoCxPreset;
  pc::bios::Int10(r);
  return r.cx != kEgaInfoCxPreset;
}

// Waits for a moment when touching video memory makes no snow on a CGA: inside the
// vertical retrace, or at the start of a horizontal one (a retrace already going on
// may be nearly over). Called with interrupts disabled.
void WaitForRetrace() {
  for (;;) {
    const uint8_t status = pc::In(kCgaStatusPort);
    if ((status & kStatusVerticalRetrace) != 0) return;
    // Already inside a horizontal retrace: go round until it ends, so that the loop below catches
    // the next one from its very start.
    if ((status & kStatusHorizontalRetrace) != 0) continue;
    while ((pc::In(kCgaStatusPort) & kStatusHorizontalRetrace) == 0) {
    }
    return;
  }
}

}  // namespace

ScreenState& screen_state() {
  return state;
}
void ResetScreen() {
  // Touches memory only, not the adapter. The stacks lose their base entries too, so InitScreen
  // has to run again before anything is popped.
  state = {};
}

void SetCursorShape(uint16_t shape) {
  pc::Regs r;
  r.set_ah(kSetCursorShape);
  r.cx = shape;
  pc::bios::Int10(r);
}

void DetectVideo() {
  uint8_t page = 0;
  // Mode and cursor shape must be read before SetVideoMode below changes them; RestoreScreen puts
  // these values back.
  state.SavedVideoMode = CurrentVideoMode(page);

  pc::Regs r;
  r.set_ah(kReadCursor);
  r.set_bh(page);
  pc::bios::Int10(r);
  state.SavedCursorShape = r.cx;

  state.VideoOffset = 0;
  if (CurrentVideoMode(page) == kMonoMode) {
    state.IsColour = false;
    state.VideoSegment = kMonoSegment;
    state.RetraceWait = false;
    SetVideoMode(kMonoMode);
    return;
  }
  state.IsColour = true;
  state.VideoSegment = kColourSegment;
  // A colour adapter that answers neither query is treated as a CGA, and every cell copied then
  // waits for a retrace.
  state.RetraceWait = !(VgaPresent() || EgaPresent());
  SetVideoMode(kColourMode);
  pc::rt::console().check_snow = state.RetraceWait;
}

void InitScreen() {
  // DetectVideo comes first because PushCursor picks its shape by IsColour. With each index at 1
  // the pushes below land in slot 1 and become the base entries that pops never remove.
  DetectVideo();
  state.CursorIndex = 1;
  state.ColourIndex = 1;
  state.WindowIndex = 1;
  state.RowSaveIndex = 1;
  state.RegionSaveIndex = 1;
  PushCursor(CursorCode::kNormal);
  PushColour(7, 0);
  PushWindow(1, 1, kScreenColumns, kScreenRows);
  pc::rt::GotoXY(1, 1);
}

void RestoreScreen() {
  SetVideoMode(static_cast<uint8_t>(state.SavedVideoMode));
  // Comes after the mode change, since setting a mode also resets the cursor shape.
  SetCursorShape(state.SavedCursorShape);
}

uint16_t CellOffset(uint8_t column0, uint8_t row0) {
  // Column 79, row 24 gives 24 * 160 + 79 * 2 = 3998, the last word of the 4000-byte page.
  return static_cast<uint16_t>(state.VideoOffset + row0 * kBytesPerRow + column0 * kBytesPerCell);
}

void CopyFromScreen(uint16_t segment, uint16_t offset, std::span<uint16_t> destination) {
  pc::Video& video = pc::devices().video;
  for (uint16_t& word : destination) {
    if (state.RetraceWait) {
      // Interrupts go off for one cell at a time, so a handler can't use up the retrace between
      // the wait and the access, yet pending ones get in between cells. Restoring the flags,
      // rather than enabling, keeps them off for a caller that had them off.
      const uint16_t flags = pc::SaveFlags();
      pc::DisableInterrupts();
      WaitForRetrace();
      const uint16_t cell = video.ReadWord(segment, offset);
      pc::RestoreFlags(flags);
      word = cell;
    } else {
      word = video.ReadWord(segment, offset);
    }
    offset = static_cast<uint16_t>(offset + kBytesPerCell);
  }
}

void CopyToScreen(std::span<const uint16_t> source, uint16_t segment, uint16_t offset) {
  pc::Video& video = pc::devices().video;
  for (const uint16_t word : source) {
    if (state.RetraceWait) {
      // Fetched before the wait, so only the video write itself has to fit in the retrace.
      const uint16_t cell = word;
      const uint16_t flags = pc::SaveFlags();
      pc::DisableInterrupts();
      WaitForRetrace();
      video.WriteWord(segment, offset, cell);
      pc::RestoreFlags(flags);
    } else {
      video.WriteWord(segment, offset, word);
    }
    offset = static_cast<uint16_t>(offset + kBytesPerCell);
  }
  pc::machine().NoteActivity();
}

uint16_t ReadCell(uint8_t column0, uint8_t row0) {
  uint16_t cell = 0;
  CopyFromScreen(state.VideoSegment, CellOffset(column0, row0), std::span(&cell, 1));
  return cell;
}

void WriteCell(uint8_t column0, uint8_t row0, uint16_t cell) {
  CopyToScreen(std::span<const uint16_t>(&cell, 1), state.VideoSegment, CellOffset(column0, row0));
}

}  // namespace screen
