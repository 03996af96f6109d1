#include "pc/hw/speaker.h"

namespace pc {
namespace {

constexpr uint16_t kTimer2Data = 0x42, kTimerControl = 0x43, kSystemControl = 0x61;
constexpr uint8_t kPort61Gate2 = 0x01, kPort61SpeakerData = 0x02;
constexpr uint8_t kControlChannelMask = 0xC0, kControlChannel2 = 0x80;
constexpr uint8_t kControlAccessShift = 4, kControlAccessMask = 0x03;
constexpr uint8_t kAccessLatch = 0, kAccessLow = 1, kAccessHigh = 2;
constexpr uint32_t kDivisorZeroActsAs = 65536;

}  // namespace

void Speaker::Reset() {
  hz_ = 0;
  log_.clear();
  listener_ = nullptr;
  port61_ = 0;
  divisor_ = 0;
  access_mode_ = 3;
  next_is_high_ = false;
  now_us_ = 0;
}

void Speaker::Tone(uint64_t now_us, uint32_t hz) {
  if (hz == hz_) return;
  hz_ = hz;
  if (listener_ != nullptr) {
    listener_->ToneChanged(now_us, hz);
  } else {
    log_.push_back(ToneChange{now_us, hz});
  }
}

void Speaker::SetListener(ToneListener* listener) {
  listener_ = listener;
}

uint32_t Speaker::hz() const {
  return hz_;
}
const std::vector<ToneChange>& Speaker::log() const {
  return log_;
}
void Speaker::ClearLog() {
  log_.clear();
}

void Speaker::Advance(uint64_t now_us) {
  now_us_ = now_us;
}

void Speaker::Recompute() {
  const bool sounding =
      (port61_ & (kPort61Gate2 | kPort61SpeakerData)) == (kPort61Gate2 | kPort61SpeakerData);
  if (!sounding) {
    Tone(now_us_, 0);
    return;
  }
  const uint32_t d = divisor_ == 0 ? kDivisorZeroActsAs : divisor_;
  Tone(now_us_, (kTimerClockHz + d / 2) / d);
}

uint8_t Speaker::In(uint16_t port) {
  if (port == kSystemControl) return port61_;
  return 0xFF;
}

void Speaker::Out(uint16_t port, uint8_t value) {
  switch (port) {
    case kTimerControl: {
      if ((value & kControlChannelMask) != kControlChannel2) return;
      const uint8_t access =
          static_cast<uint8_t>((value >> kControlAccessShift) & kControlAccessMask);
      if (access == kAccessLatch) return;  // a counter latch changes nothing
      access_mode_ = access;
      next_is_high_ = access == kAccessHigh;
      return;
    }
    case kTimer2Data:
      if (access_mode_ == kAccessLow) {
        divisor_ = value;
      } else if (access_mode_ == kAccessHigh) {
        divisor_ = static_cast<uint16_t>(value << 8);
      } else if (!next_is_high_) {
        divisor_ = static_cast<uint16_t>((divisor_ & 0xFF00) | value);
        next_is_high_ = true;
        return;  // the count loads when its high byte arrives
      } else {
        divisor_ = static_cast<uint16_t>((divisor_ & 0x00FF) | (value << 8));
        next_is_high_ = false;
      }
      Recompute();
      return;
    case kSystemControl:
      port61_ = value;
      Recompute();
      return;
    default:
      return;
  }
}

}  // namespace pc
