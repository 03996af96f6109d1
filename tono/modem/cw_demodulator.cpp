#include "tono/modem/cw_demodulator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tono/modem/morse.h"

namespace tono::modem {
namespace {

constexpr float kSquelchClose = 2.5F;    // the squelch's hysteresis
constexpr float kSignalLearn = 0.05F;    // per millisecond of key down
constexpr float kFloorLearn = 0.02F;     // per millisecond of key up
constexpr float kSignalDecay = 0.0005F;  // towards the floor, a signal gone
constexpr float kRatioLearn = 0.005F;    // the squelch's view, per millisecond
constexpr double kDotLearn = 0.5;        // from a character of one kind of element
constexpr double kMixedDotLearn = 0.7;   // from one that shows dots and dashes
constexpr std::size_t kMaxElements = 8;
constexpr float kLeast = 1e-7F;  // about -140 dB: digital silence, no floor to stand on

}  // namespace

CwDemodulator::CwDemodulator(double sample_rate) : rate_(sample_rate) {
  SetKeying(start_wpm_, pitch_hz_);
}

void CwDemodulator::SetKeying(double wpm, double pitch_hz) {
  start_wpm_ = std::clamp(wpm, kMinWpm, kMaxWpm);
  pitch_hz_ = pitch_hz;
  mix_rot_ = std::polar(1.0, -2 * std::numbers::pi * pitch_hz_ / rate_);
  Reset();
}

void CwDemodulator::Reset() {
  dot_ms_ = 1200 / start_wpm_;
  SetWindow();
  signal_ = 0;
  floor_ = 0;
  ratio_ = 1;
  open_ = false;
  down_ = false;
  run_ms_ = 0;
  pending_ms_ = 0;
  elements_.clear();
  marks_.clear();
  word_ended_ = true;
}

void CwDemodulator::SetWindow() {
  window_len_ = std::clamp(static_cast<int>(std::lround(dot_ms_ / 3)), 4, 40);
  window_.assign(static_cast<std::size_t>(window_len_), Complex{0, 0});
  window_pos_ = 0;
  window_sum_ = {0, 0};
  window_dot_ms_ = dot_ms_;
}

void CwDemodulator::Process(const float* samples, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const float x = std::isfinite(samples[i]) ? std::clamp(samples[i], -8.0F, 8.0F) : 0.0F;
    ms_sum_ += Complex(static_cast<float>(x * mix_.real()), static_cast<float>(x * mix_.imag()));
    mix_ *= mix_rot_;
    ++samples_;
    const auto ms = static_cast<uint64_t>(static_cast<double>(samples_) * 1000 / rate_);
    if (ms == ms_) continue;
    ms_ = ms;
    mix_ /= std::abs(mix_);
    Millisecond(ms_sum_);
    ms_sum_ = {0, 0};
  }
}

void CwDemodulator::Millisecond(Complex y) {
  Complex& old = window_[window_pos_];
  window_sum_ += std::complex<double>(y) - std::complex<double>(old);
  old = y;
  window_pos_ = (window_pos_ + 1) % window_.size();
  const auto env = static_cast<float>(std::abs(window_sum_));

  if (signal_ == 0 && floor_ == 0) signal_ = floor_ = env;
  const float threshold = floor_ + 0.5F * (signal_ - floor_);
  const bool above = env > threshold;
  if (above) {
    signal_ += (env - signal_) * kSignalLearn;
  } else {
    floor_ += (env - floor_) * kFloorLearn;
    signal_ -= (signal_ - floor_) * kSignalDecay;
  }
  // The squelch looks at the two levels' ratio over a few hundred milliseconds: noise
  // shows a ratio near 2 that wanders, a signal one that stays high.
  const float ratio = signal_ / std::max(floor_, kLeast);
  ratio_ += (std::min(ratio, 100.0F) - ratio_) * kRatioLearn;
  open_ = open_ ? ratio_ > kSquelchClose : ratio_ > kSquelchRatio;
  const bool key = open_ && above;

  // A change counts once it has held a quarter of a dot: shorter ones are noise.
  const int glitch = std::max(2, static_cast<int>(dot_ms_ / 4));
  if (key == down_) {
    run_ms_ += pending_ms_ + 1;
    pending_ms_ = 0;
  } else if (++pending_ms_ >= glitch) {
    if (down_) {
      Mark(run_ms_);
    }
    down_ = key;
    run_ms_ = pending_ms_;
    pending_ms_ = 0;
  }
  if (down_) return;
  // Key up: the gap so far ends the character, then the word.
  const int gap = run_ms_ + pending_ms_;
  if (!marks_.empty() && gap >= 2 * (Mixed() ? CharacterDot() : dot_ms_)) EndCharacter();
  if (!word_ended_ && gap >= 5 * dot_ms_) {
    word_ended_ = true;
    chars_.Push(' ');
  }
}

void CwDemodulator::Mark(int ms) {
  if (ms > 4.5 * 1200 / kMinWpm) return;  // longer than any dash: a carrier, not keying
  // Too long for a dash at the speed learned: a slower sender, whose dash this is.
  if (ms > 4.5 * dot_ms_) dot_ms_ = std::clamp(ms / 3.0, 1200 / kMaxWpm, 1200 / kMinWpm);
  if (marks_.size() < kMaxElements + 1) marks_.push_back(ms);
}

bool CwDemodulator::Mixed() const {
  const auto [shortest, longest] = std::minmax_element(marks_.begin(), marks_.end());
  return *longest >= 2 * *shortest;
}

double CwDemodulator::Split() const {
  // Dots and dashes: apart where the character shows both (its elements differ by
  // twice or more), else by the dot learned so far.
  if (!Mixed()) return 2 * dot_ms_;
  const auto [shortest, longest] = std::minmax_element(marks_.begin(), marks_.end());
  return std::sqrt(static_cast<double>(*shortest) * *longest);
}

double CwDemodulator::CharacterDot() const {
  // The dot as the character under way shows it (where it shows both elements, a new
  // speed is followed from its first character).
  if (marks_.empty()) return dot_ms_;
  const double split = Split();
  double dot_sum = 0;
  for (const int ms : marks_) dot_sum += ms > split ? ms / 3.0 : ms;
  return dot_sum / static_cast<double>(marks_.size());
}

void CwDemodulator::EndCharacter() {
  const double split = Split();
  const bool mixed = Mixed();
  const double dot = CharacterDot();
  elements_.clear();
  for (const int ms : marks_) elements_ += ms > split ? '-' : '.';
  marks_.clear();
  const char c = elements_.size() <= kMaxElements ? CharOfMorse(elements_) : 0;
  if (c == 0) return;  // no sign: noise, or a character mangled
  const double learn = mixed ? kMixedDotLearn : kDotLearn;
  dot_ms_ += (dot - dot_ms_) * learn;
  dot_ms_ = std::clamp(dot_ms_, 1200 / kMaxWpm, 1200 / kMinWpm);
  if (std::abs(dot_ms_ - window_dot_ms_) > 0.2 * window_dot_ms_) SetWindow();
  word_ended_ = false;
  chars_.Push(c);
}

bool CwDemodulator::Take(char& c) {
  return chars_.Take(c);
}

}  // namespace tono::modem
