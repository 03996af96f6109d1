// Received text as a DOS text file: which part of the receive ring "Save Buffer/Block to
// Disk" writes, and the writing itself.
//
// ReceivedTextRange: with both block marks set, from the mark that comes first in ring
// order (oldest first, from RxHead) to the other, the later mark's character included
// unless it is a line feed; otherwise the whole ring (all but its oldest character once
// it has wrapped). WriteReceivedText writes a range to an open text file: 7-bit text,
// each LF as CR LF, the last line always ended, then one Ctrl-Z; the clock keeps going
// between characters. A write error is shown with ShowIoError and ends the writing.
#pragma once

#include <cstdint>

#include "pc/rt/files.h"

namespace dorv {

struct ReceivedTextSpan {
  uint16_t Start = 0;  // included
  uint16_t End = 0;    // excluded
  uint16_t Count = 0;  // ring positions from Start to End
};
ReceivedTextSpan ReceivedTextRange();

// False when a write error was reported.
bool WriteReceivedText(pc::rt::Text& file, const ReceivedTextSpan& span);

}  // namespace dorv
