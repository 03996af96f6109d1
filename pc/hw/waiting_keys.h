// Keystrokes that have come from the user (the terminal, or a test's typing) but not yet
// into the BIOS keyboard buffer, which takes 15: they wait here, in order, until it has
// room, so a paste is not lost. When the program drops the rest of a paste
// (Keyboard::DropPaste), the pasted keys waiting here go too, and so do those of the
// same paste that are still to come, until the paste ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "pc/hw/keyboard.h"

namespace pc {

class WaitingKeys {
 public:
  explicit WaitingKeys(std::size_t limit) : limit_(limit) {}

  // Pasted keys beyond the limit are dropped; typed keys find room beyond it (up to twice
  // the limit), so that a key typed after a long paste is never lost behind it.
  void Add(uint16_t key, bool pasted);
  // The paste under way has ended (or there was none).
  void EndPaste() { in_paste_ = dropping_paste_ = false; }
  // Moves what the buffer takes into it, after dropping what the program asked to drop.
  void FeedInto(Keyboard& keyboard);
  bool empty() const { return keys_.empty(); }
  std::size_t size() const { return keys_.size(); }

 private:
  struct Waiting {
    uint16_t key;
    bool pasted;
  };
  std::size_t limit_;
  std::deque<Waiting> keys_;
  bool in_paste_ = false;  // pasted keys came since the last EndPaste
  bool dropping_paste_ = false;
};

}  // namespace pc
