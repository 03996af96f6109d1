// False characters from no signal: the modem's air (squelch on) listening for an hour or
// more to white noise, to noise with a weak steady tone, to a DC offset and to noise
// clipped by an overdriven card, in each receiving mode, fed in blocks as from a sound
// card and faster than real time. Counts the characters it prints (what the unit would
// copy to the PC) per minute of audio.
//
// Prints CSV: mode,input,minutes,chars,per_minute,cpu_ms_per_s,heard
// (heard: the first characters printed, for a look at what the noise makes)
// usage: modem_noise [minutes] [mode: only the one of this name] [input: only this one]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "bench/cer_tools.h"
#include "tests/tono/modem/channel.h"
#include "tono/modem/modem_air.h"

namespace {

using tono::AirCode;
using tono::AirSettings;

constexpr double kRate = 8000;
constexpr std::size_t kBlock = 256;
constexpr float kSigma = 0.3F;  // the noise, about -10 dBFS

struct Mode {
  const char* name;
  AirCode code;
  uint32_t centibaud;
  bool automatic;
  char tones;
};

constexpr Mode kModes[] = {
    {"RTTY 45.45Bd/170Hz", AirCode::kBaudot, 4545, false, '1'},
    {"RTTY 75Bd/850Hz", AirCode::kBaudot, 7500, false, '3'},
    {"RTTY automatic speed", AirCode::kBaudot, 4545, true, '1'},
    {"ASCII 110Bd/170Hz", AirCode::kAscii, 11000, false, '1'},
    {"ASCII automatic speed", AirCode::kAscii, 11000, true, '1'},
    {"CW 20 WPM", AirCode::kCw, 4545, false, '1'},
    {"AMTOR FEC", AirCode::kAmtor, 10000, false, '1'},
};

enum class Where { kNone, kMark, kSpace, kMiddle };

struct Input {
  const char* name;
  float sigma;     // white noise
  double tone_db;  // a steady tone's power against the noise's in 3 kHz
  Where where;
  float dc;    // added before the clip
  float clip;  // the card's full scale, 0: none
};

constexpr Input kInputs[] = {
    {"white noise", kSigma, 0, Where::kNone, 0, 0},
    {"white noise at -60 dBFS", 1e-3F, 0, Where::kNone, 0, 0},
    {"noise + tone -10 dB on mark", kSigma, -10, Where::kMark, 0, 0},
    {"noise + tone -10 dB on space", kSigma, -10, Where::kSpace, 0, 0},
    {"noise + tone -10 dB between", kSigma, -10, Where::kMiddle, 0, 0},
    {"noise + tone 0 dB on space", kSigma, 0, Where::kSpace, 0, 0},
    {"noise + tone 0 dB between", kSigma, 0, Where::kMiddle, 0, 0},
    {"noise + DC 0.5", kSigma, 0, Where::kNone, 0.5F, 0},
    {"noise clipped 10 dB over", 3.2F * kSigma, 0, Where::kNone, 0.2F, 1.0F / 3.2F},
};

// Where the mode's tones are; CW's one tone counts as mark, with a space 170 Hz above.
double ToneHz(const Mode& m, Where where) {
  AirSettings s;
  s.tone_digit = m.tones;
  tono::modem::FskFormat f = tono::modem::FormatOf(s, false);
  if (m.code == AirCode::kCw) {
    f.mark_hz = tono::modem::ModemAir::kCwPitchHz;
    f.space_hz = f.mark_hz + 170;
  }
  switch (where) {
    case Where::kMark:
      return f.mark_hz;
    case Where::kSpace:
      return f.space_hz;
    default:
      return (f.mark_hz + f.space_hz) / 2;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const double minutes = argc > 1 ? std::atof(argv[1]) : 60;
  const std::string only_mode = argc > 2 ? argv[2] : "";
  const std::string only_input = argc > 3 ? argv[3] : "";
  const auto total = static_cast<uint64_t>(minutes * 60 * kRate);
  std::printf("mode,input,minutes,chars,per_minute,cpu_ms_per_s,heard\n");
  uint32_t seed = 1;
  for (const Mode& m : kModes) {
    if (!only_mode.empty() && only_mode != m.name) continue;
    AirSettings s;
    s.code = m.code;
    s.speed_centibaud = m.centibaud;
    s.speed_auto = m.automatic;
    s.tone_digit = m.tones;
    s.us_on_space = true;
    for (const Input& in : kInputs) {
      if (!only_input.empty() && only_input != in.name) continue;
      std::mt19937 rng(++seed);
      std::normal_distribution<float> gauss(0, in.sigma);
      // A tone of power p has amplitude sqrt(2 p); the noise's power in 3 kHz is its
      // variance over the band's share of the full band, rate / 2.
      const double noise_3k = double(in.sigma) * in.sigma * 3000 / (kRate / 2);
      const double amplitude =
          in.where == Where::kNone ? 0 : std::sqrt(2 * noise_3k * std::pow(10, in.tone_db / 10));
      const double step = 2 * std::numbers::pi * ToneHz(m, in.where) / kRate;
      tono::modem::ModemAir air(kRate, kRate);
      air.Tune(s);
      std::vector<float> block(kBlock);
      std::string heard;
      uint64_t chars = 0;
      double cpu = 0;
      for (uint64_t done = 0; done < total; done += kBlock) {
        for (std::size_t i = 0; i < kBlock; ++i) {
          const double t = static_cast<double>(done + i);
          float x = gauss(rng) + in.dc + static_cast<float>(amplitude * std::sin(step * t));
          if (in.clip > 0) x = std::clamp(x, -in.clip, in.clip);
          block[i] = x;
        }
        const double t0 = tono::bench::CpuSeconds();
        air.Receive(block.data(), kBlock);
        cpu += tono::bench::CpuSeconds() - t0;
        char c = 0;
        while (air.Heard(c)) {
          ++chars;
          if (heard.size() < 40) heard += c == '\r' || c == '\n' ? '|' : c;
        }
      }
      std::erase(heard, '"');
      std::printf("%s,%s,%.0f,%llu,%.3f,%.3f,\"%s\"\n", m.name, in.name, minutes,
                  static_cast<unsigned long long>(chars), static_cast<double>(chars) / minutes,
                  1000 * cpu / (minutes * 60), heard.c_str());
      std::fflush(stdout);
    }
  }
  return 0;
}
