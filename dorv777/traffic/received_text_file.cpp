// The range of received text to save, and its writing as a DOS text file.
#include "dorv777/traffic/received_text_file.h"

#include "dorv777/link/serial_port.h"
#include "dorv777/station/io_error.h"
#include "dorv777/station/utc_clock.h"
#include "dorv777/traffic/browse.h"
#include "dorv777/traffic/receive_window.h"

namespace dorv {
namespace {

constexpr char kLf = '\n';

// Steps forward from one index to the other. The mask folds a negative difference back into the
// ring, which needs a ring length that is a power of two; from kRxRingLast to 0 is then 1.
uint16_t Distance(uint16_t from, uint16_t to) {
  return static_cast<uint16_t>((to - from) & kRxRingLast);
}

bool WriteText(pc::rt::Text& file, std::string_view text) {
  file.Write(text);
  return !ShowIoError();
}

}  // namespace

ReceivedTextSpan ReceivedTextRange() {
  const SerialPortState& port = serial_port();
  ReceivedTextSpan span;
  if (BothMarksSet()) {
    const BrowseState& b = browse_state();
    // Plain index order would be wrong once the ring has wrapped, so age is measured from RxHead.
    const bool first_is_1 =
        Distance(port.RxHead, b.BlockMark1) <= Distance(port.RxHead, b.BlockMark2);
    span.Start = first_is_1 ? b.BlockMark1 : b.BlockMark2;
    span.End = first_is_1 ? b.BlockMark2 : b.BlockMark1;
    if (RingChar(span.End) != kLf) span.End = RingNext(span.End);
  } else {
    span.End = port.RxHead;
    // Starting at RxHead itself would make Start equal to End, which reads as an empty span.
    span.Start = port.RxWrapped ? RingNext(port.RxHead) : 0;
  }
  span.Count = Distance(span.Start, span.End);
  return span;
}

bool WriteReceivedText(pc::rt::Text& file, const ReceivedTextSpan& span) {
  char last = 0;
  for (uint16_t i = span.Start; i != span.End; i = RingNext(i)) {
    last = RingChar(i);
    if (!WriteText(file, last == kLf ? std::string_view("\r\n") : std::string_view(&last, 1))) {
      return false;
    }
    ShowClock(false);
  }
  // An empty span leaves last at 0, so the file still gets one line end before the Ctrl-Z.
  return WriteText(file, last == kLf ? std::string_view("\x1a") : std::string_view("\r\n\x1a"));
}

}  // namespace dorv
