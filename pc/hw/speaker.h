// The PC speaker: timer channel 2 (ports 42h, 43h) feeding the speaker through port 61h
// bits 0 and 1. Keeps the tone now sounding, and tells each tone change with its time to
// a listener (the host's sound output) or, without one, keeps them in a log (for tests).
#pragma once

#include <cstdint>
#include <vector>

#include "pc/machine/machine.h"

namespace pc {

struct ToneChange {
  uint64_t at_us = 0;
  uint32_t hz = 0;  // 0 is silence
  bool operator==(const ToneChange&) const = default;
};

// Hears the speaker's tone changes as they happen, on the program's thread.
class ToneListener {
 public:
  virtual ~ToneListener() = default;
  virtual void ToneChanged(uint64_t at_us, uint32_t hz) = 0;
};

class Speaker : public PortDevice {
 public:
  void Reset();
  // The speaker sounding at hz (0 silence); logged when it changes.
  void Tone(uint64_t now_us, uint32_t hz);
  uint32_t hz() const;
  const std::vector<ToneChange>& log() const;
  void ClearLog();
  // From now on the changes go to the listener (nullptr: to the log again).
  void SetListener(ToneListener* listener);

  // Ports 42h, 43h and 61h, as Sound/NoSound program them on the PC.
  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;
  void Advance(uint64_t now_us) override;

  static constexpr uint32_t kTimerClockHz = 1'193'182;

 private:
  void Recompute();

  uint32_t hz_ = 0;
  std::vector<ToneChange> log_;
  ToneListener* listener_ = nullptr;
  uint8_t port61_ = 0;
  uint16_t divisor_ = 0;
  uint8_t access_mode_ = 3;  // 1 low byte, 2 high byte, 3 low then high
  bool next_is_high_ = false;
  uint64_t now_us_ = 0;
};

}  // namespace pc
