// The CW transmitter's audio: the tone keyed in Morse at a set speed (PARIS timing: a
// dot is 1200 / wpm ms, a dash three dots, one dot between elements, three between
// characters, seven between words), each element's edges shaped as a raised cosine of
// kRiseMs so the keying makes no clicks. Every edge is placed from the start of the
// transmission, so timing does not drift. One transmission:
//
//   PTT on -> kPttLeadMs silence -> characters; with none waiting, silence (the key
//   up) -> End: what is queued -> kPttTailMs silence -> PTT off.
//
// Pure: samples out, nothing else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

namespace tono::modem {

class CwModulator {
 public:
  static constexpr double kPttLeadMs = 60;
  static constexpr double kPttTailMs = 40;
  static constexpr double kRiseMs = 5;
  static constexpr float kAmplitude = 0.5F;

  explicit CwModulator(double sample_rate) : rate_(sample_rate) {}

  void SetKeying(double wpm, double pitch_hz);
  // A character to send (a space is a word gap); keys the transmitter if it is not.
  void Send(char c);
  // Unkeys once everything queued has gone.
  void End();
  // Stops at once: the element under way is faded out and the queue dropped.
  void Abort();

  void Render(float* out, std::size_t count);
  bool Ptt() const { return state_ != State::kIdle; }
  std::size_t Queued() const { return chars_.size(); }

 private:
  enum class State : uint8_t { kIdle, kLead, kKeyed, kPttTail };

  void NextSpan();  // what the span after the present one carries
  double Dot() const { return rate_ * 1.2 / wpm_; }

  double rate_;
  double wpm_ = 20;
  double pitch_hz_ = 700;
  std::deque<char> chars_;
  bool ending_ = false;

  State state_ = State::kIdle;
  uint64_t sample_ = 0;  // samples since the transmission began
  double span_end_ = 0;
  bool key_down_ = false;
  const char* elements_ = "";  // what is left of the character being keyed
  double ramp_ = 0;            // the key's position, 0 up to 1 down, across kRiseMs
  double phase_ = 0;
};

}  // namespace tono::modem
