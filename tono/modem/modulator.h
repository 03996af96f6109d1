// The transmitter's audio: continuous-phase FSK at any sample rate, bit edges at their
// exact times (no drift over a long over: each edge is placed from the start of the
// transmission), frequency moved across a short ramp at each edge and the tone faded in
// and out, so the spectrum stays narrow. One transmission:
//
//   PTT on -> kPttLeadMs silence -> kLeaderMs mark -> characters; with none waiting,
//   LTRS fill (diddle) or steady mark -> End: what is queued, kTailBits of mark ->
//   fade out -> kPttTailMs silence -> PTT off.
//
// Pure: samples out, nothing else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "tono/modem/baudot.h"
#include "tono/modem/fsk_format.h"

namespace tono::modem {

class Modulator {
 public:
  static constexpr double kPttLeadMs = 60;
  static constexpr double kLeaderMs = 250;
  static constexpr double kTailBits = 3;
  static constexpr double kPttTailMs = 40;
  static constexpr float kAmplitude = 0.5F;

  explicit Modulator(double sample_rate);

  // Takes effect at the next transmission (or at once when idle).
  void SetFormat(const FskFormat& format, bool diddle, bool us_on_space);
  // A character to send; keys the transmitter if it is not keyed.
  void Send(char c);
  // Unkeys once everything queued has gone.
  void End();
  // Stops at once (a new mode, a cleared buffer is not this: it only drops the queue).
  void Abort();

  void Render(float* out, std::size_t count);
  bool Ptt() const { return state_ != State::kIdle; }
  bool Keyed() const { return state_ == State::kKeyed; }
  std::size_t Queued() const { return frames_.size(); }

 private:
  enum class State : uint8_t { kIdle, kLead, kKeyed, kTail, kFade, kPttTail };

  void Begin();
  void NextSymbol();  // chooses what the next bit span carries
  void PushFrame(uint16_t data);

  double rate_;
  FskFormat format_;
  FskFormat next_format_;
  bool diddle_ = false;
  bool us_on_space_ = false;
  BaudotEncoder encoder_;
  std::deque<uint16_t> frames_;  // data bits of the characters waiting
  bool ending_ = false;

  State state_ = State::kIdle;
  uint64_t sample_ = 0;    // samples since the transmission began
  double span_end_ = 0;    // sample where the present span ends
  bool span_mark_ = true;  // the present span's tone
  uint16_t bits_ = 0;      // the frame being sent, bit by bit
  int bits_left_ = 0;      // data bits still to send, then the stop
  bool in_frame_ = false;
  bool stop_pending_ = false;
  double freq_hz_ = 0;
  double phase_ = 0;
  float gain_ = 0;
};

}  // namespace tono::modem
