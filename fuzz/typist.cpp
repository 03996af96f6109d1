/*
 * Feeds queued keystrokes to the virtual keyboard against the machine's clock. The constructor
 * sets when the first key is due, and each key Pump pushes sets the time of the next. DecodedKeys
 * turns raw terminal bytes into such a queue.
 */
#include "fuzz/typist.h"

#include <utility>
#include <vector>

#include "pc/board/devices.h"
#include "pc/host/terminal/key_decoder.h"
#include "pc/rt/exit.h"

namespace fuzz {

Typist::Typist(std::deque<uint16_t> keys, std::deque<uint64_t> first_gaps_us, uint64_t gap_us,
               std::optional<uint16_t> last_key)
    : keys_(std::move(keys)),
      first_gaps_us_(std::move(first_gaps_us)),
      gap_us_(gap_us),
      last_key_(last_key) {
  // First gaps {5, 7} with gap_us 100 make keys due at 5, 12 and 112 at the earliest; without
  // first gaps the first is due at 0.
  next_us_ = first_gaps_us_.empty() ? 0 : first_gaps_us_.front();
  if (!first_gaps_us_.empty()) first_gaps_us_.pop_front();
}

uint64_t Typist::WakeLimitUs() const {
  return next_us_ > now_us_ ? next_us_ - now_us_ : gap_us_;
}

void Typist::Pump(uint64_t now_us) {
  now_us_ = now_us;
  pc::Keyboard& keyboard = pc::devices().keyboard;
  if (!keyboard.Empty() || now_us < next_us_ || ended_) return;
  if (keys_.empty()) {
    if (last_key_) {
      keys_.push_back(*last_key_);  // again and again: a wait may drop one
    } else {
      ended_ = true;
      pc::rt::Halt(kKeysRanOut);
    }
  }
  keyboard.Push(keys_.front());
  keys_.pop_front();
  uint64_t gap = gap_us_;
  if (!first_gaps_us_.empty()) {
    gap = first_gaps_us_.front();
    first_gaps_us_.pop_front();
  }
  next_us_ = now_us + gap;
  pc::machine().Reschedule();
}

std::deque<uint16_t> DecodedKeys(std::string_view bytes, std::deque<uint16_t> before) {
  pc::host::KeyDecoder decoder;
  std::vector<pc::host::InputEvent> events;
  decoder.Feed(bytes, 0, events);
  // A time far ahead settles input still waiting for more bytes, such as a lone Esc.
  decoder.Tick(UINT64_MAX / 2, events);
  for (const pc::host::InputEvent& e : events) {
    if (e.kind == pc::host::InputEvent::Kind::kKey) before.push_back(e.key);
  }
  return before;
}

}  // namespace fuzz
