// Keys typed into a fuzz entry's virtual PC as a person types: one at a time, each once
// the program has taken the one before and its gap has passed. When the keys run out
// while the program waits for one, the typist ends the run (Halt with kKeysRanOut), or
// types a last key of its own, such as Esc, again and again until what waits has ended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

#include "pc/machine/machine.h"

namespace fuzz {

inline constexpr int kKeysRanOut = 77;  // an end code none of the programs uses

class Typist : public pc::HostSource {
 public:
  // The first keys wait the given gaps before them (the rest gap_us); last_key, if any,
  // is typed whenever the keys have run out instead of ending the run.
  Typist(std::deque<uint16_t> keys, std::deque<uint64_t> first_gaps_us, uint64_t gap_us,
         std::optional<uint16_t> last_key = std::nullopt);
  int PollFd() const override { return -1; }
  uint64_t WakeLimitUs() const override;
  void Pump(uint64_t now_us) override;

 private:
  std::deque<uint16_t> keys_;
  std::deque<uint64_t> first_gaps_us_;
  uint64_t gap_us_;
  std::optional<uint16_t> last_key_;
  uint64_t now_us_ = 0;
  uint64_t next_us_ = 0;
  bool ended_ = false;
};

// The keystrokes a terminal's bytes decode into (xterm, UTF-8), as the host's decoder
// gives them, after the given ones.
std::deque<uint16_t> DecodedKeys(std::string_view bytes, std::deque<uint16_t> before = {});

}  // namespace fuzz
