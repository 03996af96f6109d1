// AMTOR on audio: the seven-unit combinations as synchronous FSK at 100 baud (no start
// or stop bits; the first unit of a combination first), on the unit's tone pair.
//
// The transmitter keys the FEC encoder's slots: PTT on -> kPttLeadMs silence -> the
// slots, each unit exactly 10 ms from the start of the transmission, the frequency
// moved across a short ramp at each edge -> the last slot -> fade -> kPttTailMs -> off.
//
// The receiver integrates each tone over one unit (a sliding sum at the input's rate),
// reads each unit at the end of its span, the span kept in step by the tone changes;
// it finds where combinations begin when kSyncSlots in a row pass the four-of-seven
// check, and gives up the signal when fewer than kHoldValid of the last kHoldSlots do.
// Pure: samples in and out.
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "tono/modem/amtor_fec.h"
#include "tono/modem/bounded_queue.h"
#include "tono/modem/fsk_format.h"

namespace tono::modem::amtor {

inline constexpr double kBaud = 100;

class AmtorTransmitter {
 public:
  static constexpr double kPttLeadMs = 60;
  static constexpr double kPttTailMs = 40;
  static constexpr float kAmplitude = 0.5F;

  explicit AmtorTransmitter(double sample_rate) : rate_(sample_rate) {}
  void SetTones(double mark_hz, double space_hz);
  // How long PTT leads the first unit and trails the fade (ARQ's bursts keep both short).
  void SetPttTimes(double lead_ms, double tail_ms);
  FecEncoder& fec() { return fec_; }
  // Combinations keyed as one transmission of their own once the FEC's is over (PTT
  // on, the lead, the units, the fade, the tail).
  void Burst(const std::vector<uint8_t>& codes);
  void Abort();
  void Render(float* out, std::size_t count);
  bool Ptt() const { return fec_.Active() || !burst_.empty() || state_ != State::kIdle; }
  std::size_t Queued() const { return fec_.Queued(); }

 private:
  enum class State : uint8_t { kIdle, kLead, kKeyed, kFade, kPttTail };
  void NextUnit();

  bool Pending() const { return fec_.Active() || !burst_.empty(); }

  double rate_;
  double mark_hz_ = 1275;
  double space_hz_ = 1445;
  double lead_ms_ = kPttLeadMs;
  double tail_ms_ = kPttTailMs;
  FecEncoder fec_;
  std::deque<uint8_t> burst_;
  State state_ = State::kIdle;
  uint64_t sample_ = 0;
  double span_end_ = 0;
  uint8_t code_ = 0;
  int units_left_ = 0;
  bool mark_ = true;
  double freq_hz_ = 0;
  double phase_ = 0;
  float gain_ = 0;
};

class AmtorReceiver {
 public:
  static constexpr int kSyncSlots = 9;  // 63 units, all the history holds
  static constexpr int kHoldSlots = 16;
  static constexpr int kHoldValid = 6;
  static constexpr std::size_t kMaxSlots = 256;

  explicit AmtorReceiver(double sample_rate);
  void SetTones(double mark_hz, double space_hz);
  void Reset();
  void Process(const float* samples, std::size_t count);
  // The next combination read.
  bool Take(uint8_t& code);
  // What the two tones' sums showed after a sample: the decision (-1 space to +1 mark)
  // and the energy, for the unit that ends there.
  struct Decided {
    float decision = 0;
    float energy = 0;
  };
  // Keeps what the last count samples showed, for a reader that frames the units
  // itself.
  void KeepDecisions(std::size_t count) { decisions_.assign(count, Decided{}); }
  // After sample n (counted from 1, the first processed); zeros where not kept.
  Decided DecisionAt(uint64_t n) const;
  uint64_t processed() const { return n_; }
  bool in_sync() const { return in_sync_; }
  // Counts the times the signal was given up (the decoder starts afresh then).
  uint32_t losses() const { return losses_; }

 private:
  using Complex = std::complex<double>;
  void Unit(bool mark);

  double rate_;
  Complex mark_rot_{1, 0};
  Complex space_rot_{1, 0};
  Complex mark_phasor_{1, 0};
  Complex space_phasor_{1, 0};
  std::vector<Complex> mark_window_;
  std::vector<Complex> space_window_;
  Complex mark_sum_{0, 0};
  Complex space_sum_{0, 0};
  std::size_t pos_ = 0;
  double unit_len_ = 80;
  uint64_t n_ = 0;
  double next_read_ = 0;
  double prev_d_ = 0;
  double zero_at_ = 0;  // where the decision last crossed zero
  int side_ = 0;        // the side it last stood clearly on, 0 for none yet

  uint64_t bits_ = 0;  // the last units read, newest in bit 0
  int bit_count_ = 0;
  bool in_sync_ = false;
  int phase_ = 0;            // units since the last combination ended
  std::deque<bool> recent_;  // validity of the last slots
  uint32_t losses_ = 0;
  BoundedQueue<uint8_t, kMaxSlots> slots_;
  std::vector<Decided> decisions_;  // a ring, by sample
};

}  // namespace tono::modem::amtor
