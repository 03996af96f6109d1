#include "tono/modem/demodulator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tono::modem {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kAfcStepHz = 5;
constexpr double kAfcPeakOverMean = 2.0;  // a signal, not noise, stands this far out
constexpr double kBaudotSpeeds[] = {45.45, 50, 56.88, 74.2, 100};
constexpr double kAsciiSpeeds[] = {110, 150, 200, 300};
constexpr std::size_t kRunsKept = 48;
constexpr float kTiny = 1e-12F;
constexpr float kMaxFade = 0.01F;     // 20 dB
constexpr float kAssumedFade = 0.5F;  // 3 dB
constexpr float kSameWithin = 0.5F;   // 3 dB

std::complex<float> Rotation(double hz, double rate) {
  return {static_cast<float>(std::cos(-kTwoPi * hz / rate)),
          static_cast<float>(std::sin(-kTwoPi * hz / rate))};
}

// A product without the checks for infinities that std::complex's operator* makes.
std::complex<float> Mul(std::complex<float> a, std::complex<float> b) {
  return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

// The fastest speed the receiver must follow.
double MaxBaud(const FskFormat& format, bool auto_speed, double baud) {
  if (!auto_speed) return baud;
  return format.code == AirCode::kAscii ? 300 : 100;
}

}  // namespace

Demodulator::Demodulator(double sample_rate) : rate_(sample_rate) {
  Setup();
}

void Demodulator::SetFormat(const FskFormat& format, bool auto_speed) {
  format_ = format;
  auto_speed_ = auto_speed;
  baud_ = format.baud;
  afc_hz_ = 0;
  Setup();
}

void Demodulator::Setup() {
  const double half_shift = std::abs(format_.space_hz - format_.mark_hz) / 2;
  const double max_baud = MaxBaud(format_, auto_speed_, baud_);
  const double cutoff = half_shift + 1.5 * max_baud + kAfcRangeHz;
  const double rate_d_min = std::max(3 * cutoff, 16 * max_baud);
  decimation_ = std::max(1, static_cast<int>(rate_ / rate_d_min));
  rate_d_ = rate_ / decimation_;
  // Low-pass at half the decimated rate: what folds back into the tones' band lies
  // beyond rate_d - cutoff, so the transition may take all of rate_d - 2 * cutoff.
  const double transition = std::max(rate_d_ - 2 * cutoff, cutoff / 2);
  int length = static_cast<int>(std::ceil(3.3 * rate_ / transition)) | 1;
  length = std::clamp(length, 15, 4095);
  taps_.assign(static_cast<std::size_t>(length), 0);
  const double fc = 0.5 * rate_d_ / rate_;
  const int mid = length / 2;
  double total = 0;
  for (int i = 0; i < length; ++i) {
    const int k = i - mid;
    const double sinc = k == 0 ? 2 * fc : std::sin(kTwoPi * fc * k) / (std::numbers::pi * k);
    const double window = 0.54 - 0.46 * std::cos(kTwoPi * i / (length - 1));
    taps_[static_cast<std::size_t>(i)] = static_cast<float>(sinc * window);
    total += sinc * window;
  }
  for (float& t : taps_) t = static_cast<float>(t / total);
  history_.assign(taps_.size() * 2, Complex{0, 0});
  history_pos_ = 0;
  phase_count_ = 0;
  SetMixer();
  const double mid_hz = (format_.mark_hz + format_.space_hz) / 2;
  mark_.rot = Rotation(format_.mark_hz - mid_hz, rate_d_);
  space_.rot = Rotation(format_.space_hz - mid_hz, rate_d_);
  afc_buffer_.assign(static_cast<std::size_t>(rate_d_), Complex{0, 0});
  afc_pos_ = 0;
  afc_filled_ = 0;
  afc_countdown_ = static_cast<std::size_t>(rate_d_ / 2);
  short_len_ = std::max(2, static_cast<int>(std::lround(rate_d_ / (2 * max_baud))));
  SetBitLength();
}

void Demodulator::SetMixer() {
  const double centre = (format_.mark_hz + format_.space_hz) / 2 + afc_hz_;
  mix_rot_ = Rotation(centre, rate_);
}

void Demodulator::SetBitLength() {
  bit_time_ = rate_d_ / baud_;
  bit_len_ = std::max(4, static_cast<int>(std::lround(bit_time_)));
  for (Tone* t : {&mark_, &space_}) {
    t->window.assign(static_cast<std::size_t>(bit_len_), Complex{0, 0});
    t->sum = {0, 0};
    t->short_window.assign(static_cast<std::size_t>(short_len_), Complex{0, 0});
    t->short_sum = {0, 0};
  }
  window_pos_ = 0;
  short_pos_ = 0;
  mark_energy_ = 0;
  space_energy_ = 0;
  learned_[0] = learned_[1] = 0;
  off_energy_[0] = off_energy_[1] = 0;
  off_learned_[0] = off_learned_[1] = 0;
  relearned_ = false;
  prev_d_ = 0;
  mark_run_ = 0;
  reading_ = false;
  in_sync_ = false;
  period_bits_ = format_.FrameBits();
  short_votes_ = 0;
  in_step_ = 0;
  quality_avg_ = kNoiseQuality;
}

void Demodulator::Reset() {
  SetBitLength();
  std::fill(history_.begin(), history_.end(), Complex{0, 0});
  afc_filled_ = 0;
  runs_.clear();
  runs_new_ = 0;
}

void Demodulator::Process(const float* samples, std::size_t count) {
  const std::size_t taps = taps_.size();
  for (std::size_t i = 0; i < count; ++i) {
    const float x = std::isfinite(samples[i]) ? std::clamp(samples[i], -8.0F, 8.0F) : 0.0F;
    const Complex mixed(x * mix_.real(), x * mix_.imag());
    mix_ = Mul(mix_, mix_rot_);
    history_[history_pos_] = mixed;
    history_[history_pos_ + taps] = mixed;
    history_pos_ = history_pos_ + 1 == taps ? 0 : history_pos_ + 1;
    if (++phase_count_ < decimation_) continue;
    phase_count_ = 0;
    mix_ /= std::abs(mix_);
    // history_[pos .. pos + taps) holds the last taps samples, oldest first.
    const Complex* h = &history_[history_pos_];
    float re = 0;
    float im = 0;
    for (std::size_t k = 0; k < taps; ++k) {
      re += taps_[k] * h[k].real();
      im += taps_[k] * h[k].imag();
    }
    Decimated({re, im});
  }
}

void Demodulator::Decimated(Complex y) {
  ++n_;
  afc_buffer_[afc_pos_] = y;
  afc_pos_ = (afc_pos_ + 1) % afc_buffer_.size();
  afc_filled_ = std::min(afc_filled_ + 1, afc_buffer_.size());
  int which = 0;
  for (Tone* t : {&mark_, &space_}) {
    const Complex z = Mul(y, t->phasor);
    t->phasor = Mul(t->phasor, t->rot);
    if ((n_ & 255) == 0) t->phasor /= std::abs(t->phasor);
    Complex& old = t->window[window_pos_];
    t->sum += Sum(z) - Sum(old);
    old = z;
    Complex& old_short = t->short_window[short_pos_];
    t->short_sum += Sum(z) - Sum(old_short);
    old_short = z;
    level_[which++] = static_cast<float>(std::abs(t->sum)) / static_cast<float>(bit_len_);
  }
  window_pos_ = (window_pos_ + 1) % static_cast<std::size_t>(bit_len_);
  short_pos_ = (short_pos_ + 1) % static_cast<std::size_t>(short_len_);
  float quality = 0;
  const float d = Decide(level_[0], level_[1], quality);
  const bool was_open = squelch_open();
  // Silence (both tones at the floor) says nothing of signal or noise.
  if (quality > 0)
    quality_avg_ += (quality - quality_avg_) / (16.0F * static_cast<float>(bit_len_));
  // A signal has come: a tone learned from noise before it (a start bit framed in the
  // noise ahead of the leader) is learned again from the signal's own bits.
  if (!was_open && squelch_open() && !relearned_) {
    for (int tone = 0; tone < 2; ++tone) {
      if (!StandsOut(tone)) learned_[tone] = 0;
    }
    relearned_ = true;
  }
  // Nothing framed for a while (a burst of noise may have taught the energies wrong):
  // back to the plain comparison until the bits teach them again.
  if (n_ - last_learned_ > static_cast<uint64_t>(kLearnBits * bit_len_)) {
    learned_[0] = learned_[1] = 0;
    off_learned_[0] = off_learned_[1] = 0;
    relearned_ = false;
  }
  if (auto_speed_) MeasureSpeed();
  Frame(d, quality);
  prev_d_ = d;
  if (--afc_countdown_ == 0) {
    afc_countdown_ = static_cast<std::size_t>(rate_d_ / 2);
    RunAfc();
  }
}

float Demodulator::Decide(float mark, float space, float& quality) const {
  // Threshold correction: halfway between the two tones' energies as the bits have
  // shown them, so that a tone faded alone still reads. Noise adds to both alike.
  const float m = mark * mark;
  const float s = space * space;
  // How clearly one tone stands over the other, each measured against its own energy
  // once both have been seen.
  const bool known = learned_[0] >= kLearnedBits && learned_[1] >= kLearnedBits;
  const float mn = known ? m / (mark_energy_ + kTiny) : m;
  const float sn = known ? s / (space_energy_ + kTiny) : s;
  quality = std::abs(mn - sn) / (mn + sn + kTiny);
  if (known) return m - s - 0.5F * (mark_energy_ - space_energy_);
  // One tone known (a leader and a first character are mostly mark): the other counts
  // as at most kAssumedFade below it until its bits have shown it (a deeper fade
  // assumed would move the first edges and bits of an unfaded signal); neither known:
  // the plain comparison.
  const bool mark_known = learned_[0] >= kLearnedBits;
  const bool space_known = learned_[1] >= kLearnedBits;
  if (mark_known == space_known) return m - s;
  // A bit or two of the other tone tell a fade from none, not its depth within 3 dB.
  const int other = mark_known ? 1 : 0;
  const float known_e = mark_known ? mark_energy_ : space_energy_;
  const float other_e = mark_known ? space_energy_ : mark_energy_;
  if (learned_[other] > 0 && other_e >= kSameWithin * known_e) return m - s;
  const float me = mark_known ? mark_energy_ : std::max(mark_energy_, kAssumedFade * space_energy_);
  const float se =
      space_known ? space_energy_ : std::max(space_energy_, kAssumedFade * mark_energy_);
  return m - s - 0.5F * (me - se);
}

void Demodulator::Learn(bool mark) {
  // A tone's energy as it reads when that tone is sent; at most kMaxFade apart.
  last_learned_ = n_;
  // The first bits' mean, then a running average over kLearnBits.
  int& learned = learned_[mark ? 0 : 1];
  // Without a signal to trust, a short memory: a new signal is learned in a few bits.
  learned = std::min(learned + 1, squelch_open() ? kLearnBits : kLearnedBits + 1);
  const float rate = 1.0F / static_cast<float>(learned);
  if (mark) {
    mark_energy_ += (level_[0] * level_[0] - mark_energy_) * rate;
  } else {
    space_energy_ += (level_[1] * level_[1] - space_energy_) * rate;
  }
  mark_energy_ = std::max(mark_energy_, kMaxFade * space_energy_);
  space_energy_ = std::max(space_energy_, kMaxFade * mark_energy_);
  const int off = mark ? 1 : 0;
  int& off_learned = off_learned_[off];
  off_learned = std::min(off_learned + 1, squelch_open() ? kLearnBits : kLearnedBits + 1);
  off_energy_[off] +=
      (level_[off] * level_[off] - off_energy_[off]) / static_cast<float>(off_learned);
}

bool Demodulator::Switching() const {
  const int strong = mark_energy_ >= space_energy_ ? 0 : 1;
  if (off_learned_[strong] < kLearnedBits) return true;  // not seen off yet
  const float on = strong == 0 ? mark_energy_ : space_energy_;
  return on >= kOnOverOff * off_energy_[strong];
}

bool Demodulator::StandsOut(int tone) const {
  // Against its own energy while off, or else the other tone's: noise is white.
  const int floor_of = off_learned_[tone] >= kLearnedBits ? tone : 1 - tone;
  if (learned_[tone] < kLearnedBits || off_learned_[floor_of] < kLearnedBits) return false;
  const float on = tone == 0 ? mark_energy_ : space_energy_;
  return on >= kOnOverOff * off_energy_[floor_of];
}

void Demodulator::Frame(float d, float quality) {
  const auto n = static_cast<double>(n_);
  const double len = bit_time_;
  if (!reading_) {
    const bool edge = prev_d_ > 0 && d <= 0 && mark_run_ >= static_cast<int>(0.4 * len);
    mark_run_ = d > 0 ? mark_run_ + 1 : 0;
    double t0 = 0;
    if (edge) {
      t0 = n - 1 + prev_d_ / (prev_d_ - d) - len / 2;  // half the integrator saw space
      const double shortest = 2 + format_.data_bits;   // one stop bit
      const double after = (t0 - last_t0_) / len;      // bits since the last start
      const bool short_stop = std::abs(after - shortest) < 0.3;
      // A sender whose stop bits are shorter than ours shows it character after
      // character; noise in the stop bit falls anywhere.
      if (short_stop && short_votes_ < 8) ++short_votes_;
      if (std::abs(after - format_.FrameBits()) < 0.3) short_votes_ = std::max(0, short_votes_ - 2);
      period_bits_ = short_votes_ >= 4 ? shortest : format_.FrameBits();
      if (in_sync_) {
        // Until our period has held twice, or once the sender has shown a short one,
        // an edge where a single stop bit would end starts the character.
        const bool early_ok = short_stop && (short_votes_ >= 2 || in_step_ < 2);
        if (t0 > expected_t0_ + len / 3) return;  // the flywheel starts it below
        if (t0 >= expected_t0_ - len / 3) {
          t0 = 0.75 * expected_t0_ + 0.25 * t0;
          in_step_ = std::min(in_step_ + 1, 2);
        } else if (!early_ok) {
          return;  // inside the stop bit: noise
        }
      } else {
        in_step_ = 0;
      }
    } else if (in_sync_ && n >= expected_t0_ + len / 2 + len / 3) {
      // (the edge of a start bit shows half a bit after it began)
      if (!flywheel_) {
        in_sync_ = false;  // no edge where one was due: the next edge starts afresh
        return;
      }
      t0 = expected_t0_;  // no edge seen in the noise: the start bit is read where due
    } else {
      return;
    }
    reading_ = true;
    frame_synced_ = in_sync_;
    t0_ = t0;
    bit_index_ = 0;
    data_ = 0;
    frame_quality_ = 0;
    frame_worst_ = 1;
    return;
  }
  if (n < t0_ + (bit_index_ + 1) * len) return;
  frame_quality_ += quality;
  frame_worst_ = std::min(frame_worst_, quality);
  const int k = bit_index_++;
  if (k == 0) {
    if (d > 0) {  // no start bit after all: the signal has gone idle, or it was noise
      reading_ = false;
      in_sync_ = false;
      mark_run_ = static_cast<int>(len);  // the line is at mark: the next edge counts
      return;
    }
    Learn(false);
    return;
  }
  if (k <= format_.data_bits) {
    if (d > 0) data_ |= static_cast<uint16_t>(1u << (k - 1));
    Learn(d > 0);
    return;
  }
  reading_ = false;
  const float quality_now = frame_quality_ / static_cast<float>(bit_index_);
  if (d <= 0) {
    // A missing stop bit: noise, or a bit lost in it. A character read in step is
    // kept, and the step too, for up to kFlywheelMisses such in a row.
    if (!frame_synced_ || ++misses_ > kFlywheelMisses) {
      in_sync_ = false;
      last_quality_ = 0;
      mark_run_ = 0;
      return;
    }
  } else {
    misses_ = 0;
    Learn(true);
  }
  last_t0_ = t0_;
  in_sync_ = true;
  expected_t0_ = t0_ + period_bits_ * len;
  mark_run_ = static_cast<int>(len / 2);
  // A character not in step and not printed (noise before a leader, framed into it)
  // sets the next one's time, but starts no character without an edge.
  flywheel_ = Emit(data_, quality_now) || frame_synced_;
}

bool Demodulator::Emit(uint16_t data, float quality) {
  // Squelch: a character stands clear of the noise, and so has the signal for the last
  // two characters or so; one that does not follow another in step must stand out more.
  // Two clear characters in step open it at once, as at the start of a transmission.
  // (every bit of it: noise before a leader of mark reads as a character of it)
  const bool clear = quality >= kLoneFrameQuality && frame_worst_ >= kWorstBitQuality;
  const bool run = frame_synced_ && clear && last_quality_ >= kLoneFrameQuality;
  last_quality_ = quality;
  if (quality < kFrameQuality || !Switching()) return false;
  if (!run && (quality_avg_ < kOpenQuality || (!frame_synced_ && !clear))) return false;
  if (frames_.size() >= kMaxFrames) frames_.pop_front();
  frames_.push_back(data);
  return true;
}

bool Demodulator::Take(uint16_t& data) {
  if (frames_.empty()) return false;
  data = frames_.front();
  frames_.pop_front();
  return true;
}

void Demodulator::MeasureSpeed() {
  const float m = static_cast<float>(std::abs(mark_.short_sum)) / static_cast<float>(short_len_);
  const float s = static_cast<float>(std::abs(space_.short_sum)) / static_cast<float>(short_len_);
  float quality = 0;
  const bool mark = Decide(m, s, quality) > 0;
  if (quality > 0)
    short_quality_ += (quality - short_quality_) / (16.0F * static_cast<float>(short_len_));
  if (mark == short_mark_) return;
  short_mark_ = mark;
  const uint64_t run = n_ - last_change_;
  last_change_ = n_;
  // Only a signal's runs count, and only those of space: a run of mark may hold the
  // stop bit, which need not be a whole bit long.
  if (short_quality_ < kOpenQuality || !mark) return;
  runs_.push_back(static_cast<uint32_t>(std::min<uint64_t>(run, UINT32_MAX)));
  if (runs_.size() > kRunsKept) runs_.pop_front();
  if (++runs_new_ >= 16 && runs_.size() >= 32) {
    runs_new_ = 0;
    PickSpeed();
  }
}

void Demodulator::PickSpeed() {
  // The standard speed whose bit the runs are whole numbers of; where a faster one
  // fits as well (its bit divides the slower one's), the slower one.
  const bool ascii = format_.code == AirCode::kAscii;
  const double* speeds = ascii ? kAsciiSpeeds : kBaudotSpeeds;
  const std::size_t count = ascii ? std::size(kAsciiSpeeds) : std::size(kBaudotSpeeds);
  double errors[8] = {};
  double least = 1e9;
  for (std::size_t i = 0; i < count; ++i) {
    const double bit = rate_d_ / speeds[i];
    double error = 0;
    for (const uint32_t run : runs_) {
      const double bits = run / bit;
      error += bits < 0.5 ? 0.5 : std::abs(bits - std::round(bits)) / std::max(1.0, bits / 3);
    }
    errors[i] = error / static_cast<double>(runs_.size());
    least = std::min(least, errors[i]);
  }
  if (least > 0.1) return;  // no standard speed fits
  double chosen = 0;
  for (std::size_t i = 0; i < count && chosen == 0; ++i) {
    if (errors[i] <= least + 0.02) chosen = speeds[i];
  }
  if (chosen != baud_) {
    baud_ = chosen;
    SetBitLength();
  }
}

void Demodulator::RunAfc() {
  if (afc_filled_ < afc_buffer_.size() / 2) return;
  // Locked on a signal: only close by. Otherwise the whole range, every other time.
  const bool tracking = afc_locked_ && squelch_open();
  if (!tracking && (++afc_turn_ & 1) != 0) return;
  const double mid_hz = (format_.mark_hz + format_.space_hz) / 2;
  const double tones[2] = {format_.mark_hz - mid_hz, format_.space_hz - mid_hz};
  const int steps = tracking ? 2 : static_cast<int>(kAfcRangeHz / kAfcStepHz);
  const std::size_t size = afc_buffer_.size();
  const std::size_t start = (afc_pos_ + size - afc_filled_) % size;
  afc_scratch_.resize(afc_filled_);
  for (std::size_t i = 0; i < afc_filled_; ++i) afc_scratch_[i] = afc_buffer_[(start + i) % size];
  double best = 0;
  double best_energy = 0;
  double total = 0;
  double energies[2 * 64 + 1] = {};
  for (int step = -steps; step <= steps; ++step) {
    const double offset = step * kAfcStepHz;
    double energy = 0;
    for (const double tone : tones) {
      const Complex rot = Rotation(tone + offset, rate_d_);
      float pr = 1;
      float pi = 0;
      float br = 0;
      float bi = 0;
      int in_block = 0;
      for (const Complex& y : afc_scratch_) {
        br += y.real() * pr - y.imag() * pi;
        bi += y.real() * pi + y.imag() * pr;
        const float r = pr * rot.real() - pi * rot.imag();
        pi = pr * rot.imag() + pi * rot.real();
        pr = r;
        if (++in_block == bit_len_) {
          energy += br * br + bi * bi;
          br = bi = 0;
          in_block = 0;
        }
      }
    }
    energies[step + steps] = energy;
    total += energy;
    if (energy > best_energy) {
      best_energy = energy;
      best = offset;
    }
  }
  const double mean = total / (2 * steps + 1);
  if (best_energy < kAfcPeakOverMean * mean && !tracking) {
    afc_locked_ = false;  // nothing stands out: no signal
    return;
  }
  const int at = static_cast<int>(std::lround(best / kAfcStepHz)) + steps;
  if (at > 0 && at < 2 * steps) {  // a parabola through the peak and its neighbours
    const double l = energies[at - 1];
    const double c = energies[at];
    const double r = energies[at + 1];
    const double denom = l - 2 * c + r;
    if (denom < 0) best += kAfcStepHz * 0.5 * (l - r) / denom;
  }
  afc_locked_ = std::abs(best) < 3.0;
  if (std::abs(best) < 1.0) return;
  afc_hz_ = std::clamp(afc_hz_ + best, -kAfcRangeHz, kAfcRangeHz);
  SetMixer();
  afc_filled_ = 0;
}

}  // namespace tono::modem
