// What the modem's fuzz targets share: the sound cards' rates a byte chooses among, and
// the input's bytes from an offset on as 16-bit little-endian samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzz {

inline constexpr double kAudioRates[] = {8000, 11025, 12000, 44100, 48000};

inline std::vector<float> SamplesFrom(const uint8_t* data, std::size_t from, std::size_t size) {
  std::vector<float> samples;
  for (std::size_t i = from; i + 1 < size; i += 2) {
    samples.push_back(static_cast<float>(static_cast<int16_t>(data[i] | data[i + 1] << 8)) /
                      32768.0F);
  }
  return samples;
}

}  // namespace fuzz
