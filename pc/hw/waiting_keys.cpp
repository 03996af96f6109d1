#include "pc/hw/waiting_keys.h"

#include <algorithm>

namespace pc {

void WaitingKeys::Add(uint16_t key, bool pasted) {
  if (pasted) in_paste_ = true;
  if (pasted && dropping_paste_) return;
  if (keys_.size() < (pasted ? limit_ : 2 * limit_)) keys_.push_back({key, pasted});
}

void WaitingKeys::FeedInto(Keyboard& keyboard) {
  if (keyboard.TakePasteDrop()) {
    keys_.erase(
        std::remove_if(keys_.begin(), keys_.end(), [](const Waiting& w) { return w.pasted; }),
        keys_.end());
    dropping_paste_ = in_paste_;
  }
  while (!keys_.empty() && keyboard.Push(keys_.front().key, keys_.front().pasted)) {
    keys_.pop_front();
  }
}

}  // namespace pc
