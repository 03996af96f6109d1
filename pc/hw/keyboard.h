// The BIOS keyboard buffer: 15 keystrokes of 16 bits (scan code high, character low) in
// arrival order. A full buffer drops the new key, as the BIOS does (with a beep there).
#pragma once

#include <array>
#include <cstdint>

namespace pc {

class Keyboard {
 public:
  void Reset();
  // Adds a keystroke; false when the buffer was full.
  bool Push(uint16_t key);
  bool Peek(uint16_t& key) const;
  bool Pop(uint16_t& key);
  bool Empty() const;
  int Count() const;
  void Clear();

  static constexpr int kCapacity = 15;

 private:
  std::array<uint16_t, kCapacity> keys_{};
  int head_ = 0;  // the oldest keystroke
  int count_ = 0;
};

}  // namespace pc
