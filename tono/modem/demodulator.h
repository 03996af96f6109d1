// The receiver: audio samples in, the data bits of each framed character out. Pure: a
// function of the samples it is given.
//
//   mixer      the pair's centre to 0 Hz (the AFC moves it), a windowed-sinc low-pass,
//              decimation to a rate a few times the pair's width: every filter is
//              designed from the input's rate, so any rate from 8 to 48 kHz serves;
//   tones      one matched filter per tone (a bit-long integrator at the tone), and
//              the decision between their energies with automatic threshold
//              correction from the energies each tone shows in the bits read, so that
//              a tone faded alone still reads; what was learned before the squelch
//              first opens is kept only for a tone that stood out of the noise;
//   framing    a mark-to-space edge starts a character, each bit is read where its
//              integrator covers it exactly, the stop bit must read mark; a running
//              character keeps the next one's start in step (flywheel);
//   squelch    each character's bits must stand clear of the noise, and so must the
//              last few characters' on average, and the stronger tone must show far
//              less energy while the other is read (a steady carrier does not);
//              noise prints almost nothing;
//   AFC        every half second the pair is looked for up to kAfcRangeHz off in the
//              last second of signal and the mixer follows it;
//   speed      with automatic speed, the lengths between tone changes pick the
//              standard speed whose bit they are whole multiples of.
//
// Memory is fixed once the format is set; at most kMaxFrames characters wait.
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "tono/modem/fsk_format.h"

namespace tono::modem {

class Demodulator {
 public:
  static constexpr double kAfcRangeHz = 70;
  static constexpr std::size_t kMaxFrames = 256;

  explicit Demodulator(double sample_rate);

  void SetFormat(const FskFormat& format, bool auto_speed);
  // Back to a fresh receiver of the same format (after the transmitter unkeys).
  void Reset();
  void Process(const float* samples, std::size_t count);
  // The next character's data bits, first bit in bit 0.
  bool Take(uint16_t& data);

  double afc_offset_hz() const { return afc_hz_; }
  double baud() const { return baud_; }
  bool squelch_open() const { return quality_avg_ > kOpenQuality; }
  double decimated_rate() const { return rate_d_; }

 private:
  using Complex = std::complex<float>;
  static constexpr float kNoiseQuality = 0.5F;  // about what noise averages
  static constexpr float kOpenQuality = 0.6F;
  static constexpr float kFrameQuality = 0.5F;
  static constexpr float kLoneFrameQuality = 0.75F;
  static constexpr float kWorstBitQuality = 0.7F;
  // The stronger tone must show this much more energy when on than when off.
  static constexpr float kOnOverOff = 4.0F;

  using Sum = std::complex<double>;
  // A tone's integrator over one bit and, for measuring the speed, over a short span.
  struct Tone {
    Complex rot{1, 0};  // per decimated sample
    Complex phasor{1, 0};
    std::vector<Complex> window;
    Sum sum{0, 0};
    std::vector<Complex> short_window;
    Sum short_sum{0, 0};
  };

  void Setup();
  void SetBitLength();
  void SetMixer();
  void Decimated(Complex y);
  float Decide(float mark, float space, float& quality) const;
  void Learn(bool mark);
  bool Switching() const;
  bool StandsOut(int tone) const;
  void Frame(float d, float quality);
  void MeasureSpeed();
  void PickSpeed();
  void RunAfc();
  bool Emit(uint16_t data, float quality);

  double rate_;
  FskFormat format_;
  bool auto_speed_ = false;
  double baud_ = 45.45;

  // Mixer and decimator.
  double afc_hz_ = 0;
  Complex mix_{1, 0};
  Complex mix_rot_{1, 0};
  int decimation_ = 1;
  double rate_d_ = 0;
  std::vector<float> taps_;
  std::vector<Complex> history_;  // twice the taps, written twice, read straight
  std::size_t history_pos_ = 0;
  int phase_count_ = 0;

  // Tone filters and decision.
  Tone mark_;
  Tone space_;
  int bit_len_ = 1;      // the integrator's length
  double bit_time_ = 1;  // the bit's exact length, for timing
  std::size_t window_pos_ = 0;
  uint64_t n_ = 0;       // decimated samples since the format was set
  float level_[2] = {};  // the two integrators' magnitudes, mark first
  float mark_energy_ = 0;
  float space_energy_ = 0;
  // Each tone's energy while the other one is read: what noise alone gives it. A signal
  // switches its tones; a steady tone in noise, which the threshold correction would
  // take for a signal with the other tone faded, never switches off.
  float off_energy_[2] = {};
  int off_learned_[2] = {};
  static constexpr int kLearnBits = 16;   // the energies' memory, in bits
  static constexpr int kLearnedBits = 3;  // bits of each tone before they are trusted
  int learned_[2] = {};  // bits each tone's energy was learned from, up to kLearnBits
  uint64_t last_learned_ = 0;
  bool relearned_ = false;  // the squelch has opened since the energies were fresh
  float prev_d_ = 0;
  int mark_run_ = 0;

  // Framing.
  bool reading_ = false;
  double t0_ = 0;  // where the start bit began, in decimated samples
  int bit_index_ = 0;
  uint16_t data_ = 0;
  float frame_quality_ = 0;
  bool in_sync_ = false;
  bool flywheel_ = false;      // a missing start edge may be read where it was due
  bool frame_synced_ = false;  // the character being read follows one in step
  float last_quality_ = 0;     // of the character before
  float frame_worst_ = 1;      // the least clear bit of the character being read
  int misses_ = 0;             // stop bits missed in a row while in step
  static constexpr int kFlywheelMisses = 2;
  double expected_t0_ = 0;
  double last_t0_ = 0;        // the start of the character before
  double period_bits_ = 7.5;  // start to start, as the sender keys it
  int short_votes_ = 0;       // characters seen with a single stop bit, less others
  int in_step_ = 0;           // characters that came where expected, up to 2
  float quality_avg_ = 0;
  std::deque<uint16_t> frames_;

  // Speed measurement.
  int short_len_ = 1;
  std::size_t short_pos_ = 0;
  uint64_t last_change_ = 0;
  bool short_mark_ = true;
  std::deque<uint32_t> runs_;
  int runs_new_ = 0;
  float short_quality_ = 0;

  // AFC.
  std::vector<Complex> afc_buffer_;
  std::size_t afc_pos_ = 0;
  std::size_t afc_filled_ = 0;
  std::size_t afc_countdown_ = 0;
  std::vector<Complex> afc_scratch_;
  bool afc_locked_ = false;
  unsigned afc_turn_ = 0;
};

}  // namespace tono::modem
