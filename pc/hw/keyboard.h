// The BIOS keyboard buffer: 15 keystrokes of 16 bits (scan code high, character low) in
// arrival order. A full buffer drops the new key, as the BIOS does (with a beep there).
//
// A keystroke may come from pasted text. The program can tell by the key it read last,
// and may drop the rest of a paste at once (what its buffers have no room for): the
// pasted keys here go, and the host, asked through TakePasteDrop, drops the ones it
// still holds.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

class Keyboard {
 public:
  void Reset();
  // Adds a keystroke; false when the buffer was full.
  bool Push(uint16_t key, bool pasted = false);
  bool Peek(uint16_t& key) const;
  bool Pop(uint16_t& key);
  // The keystroke Pop took last came from a paste.
  bool LastPasted() const { return last_pasted_; }
  void DropPaste();
  // True once after each DropPaste.
  bool TakePasteDrop();
  bool Empty() const;
  int Count() const;
  void Clear();

  static constexpr int kCapacity = 15;

 private:
  std::array<uint16_t, kCapacity> keys_{};
  std::array<bool, kCapacity> pasted_{};
  bool last_pasted_ = false;
  bool paste_dropped_ = false;
  int head_ = 0;  // the oldest keystroke
  int count_ = 0;
};

}  // namespace pc
