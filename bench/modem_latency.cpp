// Decoding latency of the unit's RTTY and ASCII receiver: from the start of a
// character's stop bit in the audio (its last data bit has ended) to the character
// leaving the modem's air, which the unit writes to its pty as it comes. The audio goes
// in blocks of the radio's step (10 ms), as tono-sim gives it; a character counts as out
// at the end of the block that brought it, plus the processor time that block took.
// Characters are keyed back to back; each one's start bit is where the modulator takes
// it from its queue.
//
// Prints CSV: condition,snr_db,chars,median_ms,p99_ms,max_ms,char_ms
// usage: modem_latency [chars] [runs]
//
// For the same measure through tono-sim and its pty (bench/modem_pty_latency.py):
//   modem_latency --keyed CONDITION SNR CHARS SEED FILE
// writes one run's audio to FILE (raw signed 16-bit, 8000 Hz) and prints the text on the
// first line, then the sample where each character's stop bit begins, one a line.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/cer_tools.h"
#include "tests/tono/modem/channel.h"
#include "tests/tono/modem/fixed_speed.h"
#include "tono/audio/audio_file.h"
#include "tono/modem/modem_air.h"
#include "tono/radio/radio.h"

namespace {

using tono::AirCode;
using tono::AirSettings;

struct Condition {
  const char* name;
  AirCode code;
  uint32_t centibaud;
  char tones;
};

constexpr Condition kConditions[] = {
    {"RTTY 45.45Bd/170Hz", AirCode::kBaudot, 4545, '1'},
    {"RTTY 75Bd/850Hz", AirCode::kBaudot, 7500, '3'},
    {"ASCII 110Bd/170Hz", AirCode::kAscii, 11000, '1'},
};
constexpr double kRate = 8000;
constexpr double kSnrs[] = {100, 6, 3};

// The transmission of text, and where each character's stop bit begins (in samples).
std::vector<float> Keyed(const tono::modem::FskFormat& f, const std::string& text,
                         std::vector<double>& stop_at) {
  tono::modem::Modulator m(kRate);
  m.SetFormat(f, false, true);
  std::vector<float> out;
  const double before_stop = (1 + f.data_bits) * kRate / f.baud;
  for (char c : text) {
    m.Send(c);
    float s = 0;
    while (m.Queued() > 0) {  // until this character's start bit has begun
      m.Render(&s, 1);
      out.push_back(s);
    }
    // (the start bit's first sample is the last one rendered)
    stop_at.push_back(static_cast<double>(out.size() - 1) + before_stop);
  }
  m.End();
  const std::vector<float> rest = tono::modem::RenderTransmission(m);
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

AirSettings SettingsOf(const Condition& c) {
  AirSettings s = tono::modem::FixedSpeed(c.code, c.centibaud, c.tones);
  s.us_on_space = true;
  return s;
}

// A run's text: for Baudot letters only, as a shift character would be keyed between
// two of the text's.
std::string RunText(const Condition& c, std::size_t chars, uint32_t seed) {
  std::string text = tono::bench::Text(chars, seed);
  if (c.code == AirCode::kBaudot) std::erase_if(text, [](char ch) { return ch < 'A' || ch > 'Z'; });
  return text;
}

std::vector<float> RunAudio(const tono::modem::FskFormat& f, const std::string& text, double snr,
                            uint32_t seed, std::vector<double>& stop_at) {
  tono::modem::Channel ch;
  ch.snr_db = snr;
  ch.mark_hz = f.mark_hz;
  ch.space_hz = f.space_hz;
  ch.seed = seed;
  return tono::modem::Apply(Keyed(f, text, stop_at), kRate, ch);
}

int WriteKeyed(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: modem_latency --keyed CONDITION SNR CHARS SEED FILE\n");
    return 2;
  }
  const std::string name = argv[2];
  const Condition* c = nullptr;
  for (const Condition& k : kConditions) {
    if (name == k.name) c = &k;
  }
  if (c == nullptr) {
    std::fprintf(stderr, "modem_latency: no condition %s\n", name.c_str());
    return 2;
  }
  const std::string text = RunText(*c, static_cast<std::size_t>(std::atoi(argv[4])),
                                   static_cast<uint32_t>(std::atoi(argv[5])));
  std::vector<double> stop_at;
  const std::vector<float> audio =
      RunAudio(tono::modem::FormatOf(SettingsOf(*c), false), text, std::atof(argv[3]),
               static_cast<uint32_t>(std::atoi(argv[5])), stop_at);
  tono::audio::AudioWriter w;
  std::string error;
  if (!w.Open(argv[6], static_cast<uint32_t>(kRate), true, error) ||
      !w.Write(audio.data(), audio.size())) {
    std::fprintf(stderr, "modem_latency: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s\n", text.c_str());
  for (const double at : stop_at) std::printf("%.1f\n", at);
  return 0;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--keyed") return WriteKeyed(argc, argv);
  const std::size_t chars = argc > 1 ? static_cast<std::size_t>(std::atoi(argv[1])) : 300;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  const auto block = static_cast<std::size_t>(kRate * tono::radio::Radio::kStepUs / 1e6);
  std::printf("condition,snr_db,chars,median_ms,p99_ms,max_ms,char_ms\n");
  for (const Condition& c : kConditions) {
    const AirSettings s = SettingsOf(c);
    const tono::modem::FskFormat f = tono::modem::FormatOf(s, false);
    for (const double snr : kSnrs) {
      std::vector<double> latencies;
      for (int run = 0; run < runs; ++run) {
        const auto seed = static_cast<uint32_t>(100 * run + c.centibaud);
        const std::string text = RunText(c, chars, seed);
        std::vector<double> stop_at;
        const std::vector<float> audio = RunAudio(f, text, snr, seed, stop_at);
        tono::modem::ModemAir air(kRate, kRate);
        air.Tune(s);
        std::string heard;
        std::vector<double> out_at;
        char ch_out = 0;
        for (std::size_t i = 0; i < audio.size(); i += block) {
          const std::size_t n = std::min(block, audio.size() - i);
          const auto t0 = std::chrono::steady_clock::now();
          air.Receive(audio.data() + i, n);
          const std::chrono::duration<double> cpu = std::chrono::steady_clock::now() - t0;
          while (air.Heard(ch_out)) {
            heard += ch_out;
            out_at.push_back(static_cast<double>(i + n) + cpu.count() * kRate);
          }
        }
        // Only a copy without a lost or added character says which character came when.
        if (heard != text) {
          std::fprintf(stderr, "%s %+g dB run %d: copy not exact, left out\n", c.name, snr, run);
          continue;
        }
        for (std::size_t k = 0; k < text.size(); ++k) {
          latencies.push_back(1000 * (out_at[k] - stop_at[k]) / kRate);
        }
      }
      const double char_ms = 1000 * f.FrameBits() / f.baud;
      std::printf("%s,%g,%zu,%.1f,%.1f,%.1f,%.1f\n", c.name, snr, latencies.size(),
                  Percentile(latencies, 0.5), Percentile(latencies, 0.99),
                  Percentile(latencies, 1.0), char_ms);
      std::fflush(stdout);
    }
  }
  return 0;
}
