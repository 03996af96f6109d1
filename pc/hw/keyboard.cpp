#include "pc/hw/keyboard.h"

#include <cstddef>

namespace pc {

void Keyboard::Reset() {
  *this = Keyboard{};
}

bool Keyboard::Push(uint16_t key, bool pasted) {
  if (count_ == kCapacity) return false;
  const auto at = static_cast<std::size_t>((head_ + count_) % kCapacity);
  keys_[at] = key;
  pasted_[at] = pasted;
  ++count_;
  return true;
}

bool Keyboard::Peek(uint16_t& key) const {
  if (count_ == 0) return false;
  key = keys_[static_cast<std::size_t>(head_)];
  return true;
}

bool Keyboard::Pop(uint16_t& key) {
  if (!Peek(key)) return false;
  last_pasted_ = pasted_[static_cast<std::size_t>(head_)];
  head_ = (head_ + 1) % kCapacity;
  --count_;
  return true;
}

bool Keyboard::Empty() const {
  return count_ == 0;
}
int Keyboard::Count() const {
  return count_;
}
void Keyboard::DropPaste() {
  int kept = 0;
  for (int i = 0; i < count_; ++i) {
    const auto from = static_cast<std::size_t>((head_ + i) % kCapacity);
    if (pasted_[from]) continue;
    const auto to = static_cast<std::size_t>((head_ + kept) % kCapacity);
    keys_[to] = keys_[from];
    pasted_[to] = false;
    ++kept;
  }
  count_ = kept;
  paste_dropped_ = true;
}

bool Keyboard::TakePasteDrop() {
  const bool dropped = paste_dropped_;
  paste_dropped_ = false;
  return dropped;
}

void Keyboard::Clear() {
  head_ = 0;
  count_ = 0;
}

}  // namespace pc
