// The CW receiver: audio samples in, characters out. Pure: a function of the samples.
//
//   tone       the audio is mixed down from the pitch and summed into one complex value
//              a millisecond; the envelope is the magnitude of a sum over a window of a
//              third of a dot (kept between 4 and 40 ms), a filter matched to the
//              element;
//   level      the key-down level and the noise floor are learned from the envelope on
//              either side of the threshold, which sits halfway between them, so the
//              receiver follows a signal's level as it fades or grows;
//   squelch    the receiver keys only while the key-down level stands kSquelchRatio
//              above the floor; noise alone prints nothing;
//   speed      the dot's length is learned from the elements and gaps heard, within
//              10 to 40 WPM (dashes count as three dots), so the speed is followed
//              from character to character, even inside a word;
//   decoding   a gap of two dots ends a character, of five a word (a space).
//
// Memory is fixed; at most kMaxChars characters wait.
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "tono/modem/bounded_queue.h"

namespace tono::modem {

class CwDemodulator {
 public:
  static constexpr double kMinWpm = 10;
  static constexpr double kMaxWpm = 40;
  static constexpr float kSquelchRatio = 3.0F;
  static constexpr std::size_t kMaxChars = 256;

  explicit CwDemodulator(double sample_rate);

  // The pitch listened to and the speed expected before the signal shows its own.
  void SetKeying(double wpm, double pitch_hz);
  void Reset();
  void Process(const float* samples, std::size_t count);
  bool Take(char& c);

  double wpm() const { return 1200 / dot_ms_; }
  bool squelch_open() const { return open_; }

 private:
  using Complex = std::complex<float>;
  void Millisecond(Complex y);
  void SetWindow();
  void Mark(int ms);
  bool Mixed() const;
  double Split() const;
  double CharacterDot() const;
  void EndCharacter();

  double rate_;
  double pitch_hz_ = 700;
  double start_wpm_ = 20;

  // Mixer and the millisecond sums.
  std::complex<double> mix_{1, 0};
  std::complex<double> mix_rot_{1, 0};
  Complex ms_sum_{0, 0};
  uint64_t samples_ = 0;
  uint64_t ms_ = 0;

  // Envelope.
  std::vector<Complex> window_;
  std::size_t window_pos_ = 0;
  double window_dot_ms_ = 60;  // the dot the window was sized for
  std::complex<double> window_sum_{0, 0};
  int window_len_ = 0;

  // Levels, squelch and keying.
  float signal_ = 0;
  float floor_ = 0;
  float ratio_ = 1;  // of the two, smoothed
  bool open_ = false;
  bool down_ = false;
  int run_ms_ = 0;      // how long the key has been as it is
  int pending_ms_ = 0;  // a change too short to count yet
  double dot_ms_ = 60;

  // Decoding.
  std::vector<int> marks_;  // the character's key-down lengths, ms
  std::string elements_;
  bool word_ended_ = true;
  BoundedQueue<char, kMaxChars> chars_;
};

}  // namespace tono::modem
