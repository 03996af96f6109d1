#include "pc/host/sound/tone_track.h"

namespace pc::host {

void ToneTrack::Begin(uint64_t at_us) {
  origin_us_ = at_us;
  samples_ = 0;
  phase_ = 0;
}

uint64_t ToneTrack::NowUs() const {
  return origin_us_ + samples_ * 1'000'000 / static_cast<uint64_t>(rate_hz_);
}

void ToneTrack::RenderTo(uint64_t at_us, std::vector<int16_t>& out) {
  if (at_us <= origin_us_) return;
  const uint64_t end = (at_us - origin_us_) * static_cast<uint64_t>(rate_hz_) / 1'000'000;
  const double step = static_cast<double>(hz_) / rate_hz_;
  for (; samples_ < end; ++samples_) {
    if (hz_ == 0) {
      out.push_back(0);
      continue;
    }
    out.push_back(phase_ < 0.5 ? kAmplitude : static_cast<int16_t>(-kAmplitude));
    phase_ += step;
    if (phase_ >= 1) phase_ -= 1;
  }
}

void ToneTrack::SkipTo(uint64_t at_us) {
  const uint64_t now = NowUs();
  if (at_us > now) origin_us_ += at_us - now;
}

}  // namespace pc::host
