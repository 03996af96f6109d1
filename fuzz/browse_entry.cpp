// Browse mode over any ring: received text of any shape (lines longer than a row, no
// line feed at all, the own-text bit anywhere) at any ring positions, walked with any
// sequence of browse keys while more text arrives. The input: bytes 0-1 RxHead, 2-3 how
// far RxTail stands behind it (text not yet shown), byte 4 bit 0 RxWrapped; then the
// text that ends just before RxHead, up to a 00h; then the keys, one a byte: its value
// modulo 13 picks Up, Down, Left, Right, PgUp, PgDn, End, Ins, Esc, Ctrl-Left,
// Ctrl-Right, "text arrives" (value / 13 characters at RxHead) or "the save range";
// keys past the first 300 are not used, so that the checks after each key stay quick.
// Besides the sanitizers' checks:
// - every ring index browse keeps stays in the ring, the cursor in columns 1-78 and
//   rows 1-14;
// - nothing is drawn outside the receive window but the indicator over the clock;
// - while browsing the cell under the cursor shows the cursor's colours;
// - leaving puts back the screen as it was before browsing;
// - the save range runs from the earlier mark to the later one (or its next position),
//   or over the whole ring without marks.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dorv777/link/serial_port.h"
#include "dorv777/main_screen.h"
#include "dorv777/station/config_block_data.h"
#include "dorv777/station/program_flags.h"
#include "dorv777/traffic/browse.h"
#include "dorv777/traffic/receive_window.h"
#include "dorv777/traffic/received_text_file.h"
#include "fuzz/entries.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_pc.h"
#include "screen/key_codes.h"
#include "screen/screen.h"

namespace fuzz {
namespace {

constexpr uint8_t kKeys[] = {screen::kKeyUp,       screen::kKeyDown,     screen::kKeyLeft,
                             screen::kKeyRight,    screen::kKeyPgUp,     screen::kKeyPgDn,
                             screen::kKeyEnd,      screen::kKeyIns,      screen::kKeyEsc,
                             screen::kKeyCtrlLeft, screen::kKeyCtrlRight};
constexpr uint8_t kArrive = 11, kSaveRange = 12, kChoices = 13;
constexpr std::size_t kMaxKeys = 300;
constexpr int kColumns = 80, kRows = 25;
constexpr int kStatusRow0 = 15, kClockFirst0 = 70, kClockLast0 = 78;

// Received bytes as the ring holds them: line feed and 32-126, the own-text bit kept.
uint8_t AsStored(uint8_t b) {
  const uint8_t c = b & 0x7F;
  if (c == '\n' || (c >= 32 && c <= 126)) return b;
  return '\n';
}

bool InRing(uint16_t index) {
  return index <= dorv::kRxRingLast;
}

bool InReceiveWindow(int col0, int row0) {
  return row0 >= 1 && row0 <= 14 && col0 >= 1 && col0 <= 78;
}
bool InClock(int col0, int row0) {
  return row0 == kStatusRow0 && col0 >= kClockFirst0 && col0 <= kClockLast0;
}

struct Screen {
  uint16_t cells[kRows][kColumns];
  void Take() {
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kColumns; ++c) {
        cells[r][c] = screen::ReadCell(static_cast<uint8_t>(c), static_cast<uint8_t>(r));
      }
    }
  }
};

void CheckState(const Screen& before) {
  const dorv::BrowseState& b = dorv::browse_state();
  Check(InRing(b.BrowseEnd) && InRing(b.BrowseTop) && InRing(b.BrowseBottom),
        "a browse line index outside the ring");
  Check(b.BlockMark1 == dorv::kNoMark || InRing(b.BlockMark1), "mark 1 outside the ring");
  Check(b.BlockMark2 == dorv::kNoMark || InRing(b.BlockMark2), "mark 2 outside the ring");
  Check(b.BrowseCursorX >= 1 && b.BrowseCursorX <= 78 && b.BrowseCursorY >= 1 &&
            b.BrowseCursorY <= 14,
        "the browse cursor outside the window");
  Screen now;
  now.Take();
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      if (InClock(c, r)) continue;
      if (dorv::BrowseActive() && InReceiveWindow(c, r)) continue;
      Check(now.cells[r][c] == before.cells[r][c], dorv::BrowseActive()
                                                       ? "drawn outside the receive window"
                                                       : "leaving did not put the screen back");
    }
  }
  if (dorv::BrowseActive()) {
    const config::ConfigSettings& cfg = dorv::Cfg();
    const uint8_t cursor =
        static_cast<uint8_t>((cfg.MainMenuBackground & 7) << 4 | (cfg.MenuForeground & 15));
    const uint16_t cell = now.cells[b.BrowseCursorY][b.BrowseCursorX];
    Check((cell >> 8) == cursor, "the cell under the browse cursor is not in its colours");
  }
}

void CheckRange() {
  const dorv::ReceivedTextSpan span = dorv::ReceivedTextRange();
  Check(InRing(span.Start) && InRing(span.End), "a save range outside the ring");
  Check(span.Count == ((span.End - span.Start) & dorv::kRxRingLast),
        "a save count that is not the range");
  const dorv::BrowseState& b = dorv::browse_state();
  if (dorv::BothMarksSet()) {
    Check(span.Start == b.BlockMark1 || span.Start == b.BlockMark2, "a block not from a mark");
    const uint16_t other = span.Start == b.BlockMark1 ? b.BlockMark2 : b.BlockMark1;
    Check(span.End == other || span.End == dorv::RingNext(other), "a block not to a mark");
  } else {
    Check(span.End == dorv::serial_port().RxHead, "the whole ring does not end at RxHead");
  }
}

}  // namespace

void RunBrowse(const uint8_t* data, std::size_t size) {
  if (size < 5) return;
  BootFuzzPc(nullptr);
  dorv::SerialPortState& port = dorv::serial_port();
  port.RxHead = static_cast<uint16_t>((data[0] | data[1] << 8) & dorv::kRxRingLast);
  port.RxTail = static_cast<uint16_t>((port.RxHead - (data[2] | data[3] << 8)) & dorv::kRxRingLast);
  port.RxWrapped = (data[4] & 1) != 0;
  std::size_t i = 5;
  std::size_t text_end = i;
  while (text_end < size && data[text_end] != 0) ++text_end;
  uint16_t at = static_cast<uint16_t>((port.RxHead - (text_end - i)) & dorv::kRxRingLast);
  for (; i < text_end; ++i, at = dorv::RingNext(at)) dorv::RxRing[at] = AsStored(data[i]);
  if (i < size) ++i;  // the 00h

  dorv::DrawMainScreen();
  Screen before;
  before.Take();
  const std::size_t keys_end = size - i > kMaxKeys ? i + kMaxKeys : size;
  for (; i < keys_end; ++i) {
    const uint8_t choice = data[i] % kChoices;
    if (choice == kArrive) {
      for (int n = data[i] / kChoices; n > 0; --n) {
        dorv::RxRing[port.RxHead] = (n % 9 == 0) ? '\n' : 'X';
        port.RxHead = dorv::RingNext(port.RxHead);
      }
      continue;
    }
    if (choice == kSaveRange) {
      CheckRange();
      continue;
    }
    dorv::BrowseKey(kKeys[choice]);
    CheckState(before);
  }
  if (dorv::BrowseActive()) {
    dorv::BrowseKey(screen::kKeyEnd);
    CheckState(before);
  }
}

}  // namespace fuzz
