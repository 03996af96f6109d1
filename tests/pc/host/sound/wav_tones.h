// Reads a 16-bit mono WAV file back and finds the tones in it: stretches of sound whose
// half periods (the samples between two sign changes) agree, each with its frequency
// from its count of sign changes, its start and its length. What a listener would
// measure, with nothing of how the file was made.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace wav_tones {

struct Wav {
  int rate_hz = 0;
  int channels = 0;
  int bits = 0;
  uint32_t data_bytes = 0;  // as the header says
  std::vector<int16_t> samples;
};

inline uint32_t Le(const std::string& b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i)
    v = v << 8 | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
  return v;
}

inline Wav Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Wav w;
  if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 8, "WAVEfmt ") != 0) return w;
  w.channels = static_cast<int>(Le(b, 22, 2));
  w.rate_hz = static_cast<int>(Le(b, 24, 4));
  w.bits = static_cast<int>(Le(b, 34, 2));
  w.data_bytes = Le(b, 40, 4);
  for (size_t i = 44; i + 1 < b.size(); i += 2) {
    w.samples.push_back(static_cast<int16_t>(Le(b, i, 2)));
  }
  return w;
}

struct Tone {
  double hz = 0;
  double start_ms = 0;
  double length_ms = 0;
};

// Sound is any sample away from 0; a period more than a tenth away from the mean of the
// tone's so far starts another tone (the last, cut short by the silence, stays).
inline std::vector<Tone> Tones(const Wav& w) {
  std::vector<Tone> tones;
  const auto& s = w.samples;
  const double ms_per_sample = 1000.0 / w.rate_hz;
  const auto add = [&](size_t from, size_t to, size_t halves) {
    const double length_ms = static_cast<double>(to - from) * ms_per_sample;
    tones.push_back({static_cast<double>(halves) / 2.0 / (length_ms / 1000.0),
                     static_cast<double>(from) * ms_per_sample, length_ms});
  };
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == 0) ++i;
    if (i >= s.size()) break;
    std::vector<size_t> changes{i};  // where the stretch of sound changes sign
    size_t j = i + 1;
    for (; j < s.size() && s[j] != 0; ++j) {
      if ((s[j] > 0) != (s[j - 1] > 0)) changes.push_back(j);
    }
    changes.push_back(j);
    // Whole periods (two sign changes on), which the rounding to samples moves less. The
    // period that holds a change of tone goes with the tone after it.
    size_t first = 0, counted_from = 0;
    double sum = 0;
    for (size_t k = 0; k + 2 < changes.size(); k += 2) {
      const auto period = static_cast<double>(changes[k + 2] - changes[k]);
      const size_t count = (k - counted_from) / 2;
      const bool last = k + 3 >= changes.size();
      const double mean = count > 0 ? sum / static_cast<double>(count) : 0;
      if (count > 0 && !last && std::abs(period - mean) > mean / 10) {
        if (count > 1) {
          add(changes[first], changes[k], k - first);
          first = k;
        }
        counted_from = k;
        sum = 0;
      }
      sum += period;
    }
    add(changes[first], j, changes.size() - 1 - first);
    i = j;
  }
  return tones;
}

}  // namespace wav_tones
