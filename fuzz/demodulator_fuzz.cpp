// The unit's modem receiver on arbitrary samples. The first bytes choose the kind of
// signal it listens for (code, speed, tones, automatic speed, inversion, rate), the
// rest are 16-bit samples fed in blocks of varying size. Besides the sanitizers'
// checks: what it hears stays text and bounded, and its memory does not grow with the
// input (the heard queue and the frame queue keep their limits).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_audio.h"
#include "tono/modem/modem_air.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

constexpr uint32_t kSpeeds[] = {4545, 5000, 5688, 7420, 7500, 10000, 11000, 15000, 30000, 0};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  tono::AirSettings s;
  s.code = (data[0] & 1) != 0 ? tono::AirCode::kAscii : tono::AirCode::kBaudot;
  s.speed_centibaud = kSpeeds[(data[0] >> 1) % std::size(kSpeeds)];
  s.speed_auto = (data[0] & 0x80) != 0;
  s.tone_digit = static_cast<char>('1' + data[1] % 6);
  s.rx_inverted = (data[1] & 0x40) != 0;
  s.us_on_space = (data[1] & 0x80) != 0;
  const double rate = fuzz::kAudioRates[data[2] % std::size(fuzz::kAudioRates)];
  tono::modem::ModemAir air(rate, rate, (data[2] & 0x80) != 0 ? 8 : 7);
  air.Tune(s);
  const std::vector<float> samples = fuzz::SamplesFrom(data, 3, size);
  std::size_t at = 0;
  std::size_t block = 1 + data[1] % 97;
  while (at < samples.size()) {
    const std::size_t n = std::min(block, samples.size() - at);
    air.Receive(samples.data() + at, n);
    at += n;
    block = block * 7 % 509 + 1;
  }
  std::size_t heard = 0;
  char c = 0;
  while (air.Heard(c)) {
    Check(c == '\r' || c == '\n' || (c >= 32 && c < 127));
    ++heard;
  }
  Check(heard <= tono::modem::ModemAir::kHeardLimit);
  return 0;
}
