#include "pc/hw/keyboard.h"

#include <cstddef>

namespace pc {

void Keyboard::Reset() {
  *this = Keyboard{};
}

bool Keyboard::Push(uint16_t key) {
  if (count_ == kCapacity) return false;
  keys_[static_cast<std::size_t>((head_ + count_) % kCapacity)] = key;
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
void Keyboard::Clear() {
  head_ = 0;
  count_ = 0;
}

}  // namespace pc
