// The speaker as samples: a square wave at the tone's frequency (the PC speaker's own
// shape), silence between tones, the wave's phase carried across changes so that a new
// frequency starts without a click. Sample n of the track is at time origin + n / rate.
// Pure.
#pragma once

#include <cstdint>
#include <vector>

namespace pc::host {

class ToneTrack {
 public:
  static constexpr int16_t kAmplitude = 8000;  // a quarter of full scale: loud enough

  explicit ToneTrack(int rate_hz) : rate_hz_(rate_hz) {}
  // The track's first sample is at at_us; nothing rendered yet.
  void Begin(uint64_t at_us);
  // Appends the samples from where the track is up to at_us, in the tone now sounding.
  void RenderTo(uint64_t at_us, std::vector<int16_t>& out);
  // The tone from here on (0 silence).
  void Set(uint32_t hz) { hz_ = hz; }
  // Moves the track's time on to at_us without samples (a long silence shortened).
  void SkipTo(uint64_t at_us);
  uint32_t hz() const { return hz_; }
  // The time of the next sample.
  uint64_t NowUs() const;
  int rate_hz() const { return rate_hz_; }

 private:
  int rate_hz_;
  uint64_t origin_us_ = 0;
  uint64_t samples_ = 0;
  uint32_t hz_ = 0;
  double phase_ = 0;  // of the wave, in periods, 0 up to 1
};

}  // namespace pc::host
