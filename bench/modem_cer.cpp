// Character error rate against SNR: the unit's RTTY receiver and minimodem's on the same
// files. For each condition, SNR and run, the modulator's RTTY goes through the channel
// simulator (white noise in 3 kHz, a frequency offset, one tone faded) into a WAV file;
// our receiver reads it in blocks as from a sound card, minimodem --rx reads the file.
// CER is the edit distance between the text sent and each decoded text, over the
// length sent: a lost shift counts every character it turned, a lost character counts
// once. CPU is each decoder's own processor time per second of audio.
//
// Prints CSV: condition,snr_db,run,ours_cer,minimodem_cer,ours_cpu_s,minimodem_cpu_s,audio_s
// usage: modem_cer [runs] [chars] [workdir] [condition: only the one of this name]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "bench/cer_tools.h"
#include "tests/tono/modem/channel.h"
#include "tests/tono/modem/command_output.h"
#include "tests/tono/modem/fixed_speed.h"
#include "tono/audio/audio_file.h"
#include "tono/modem/modem_air.h"

namespace {

using tono::AirCode;
using tono::AirSettings;
using tono::bench::ChildCpuSeconds;
using tono::bench::CpuSeconds;
using tono::bench::Distance;
using tono::bench::Text;
using tono::modem::Channel;
using tono::modem::FormatOf;

struct Condition {
  const char* name;
  uint32_t centibaud;
  char tones;
  double offset_hz;
  double fade_db;
};

constexpr Condition kConditions[] = {
    {"45.45Bd/170Hz", 4545, '1', 0, 0},           {"45.45Bd/170Hz +30Hz", 4545, '1', 30, 0},
    {"45.45Bd/170Hz fade10dB", 4545, '1', 0, 10}, {"75Bd/850Hz", 7500, '3', 0, 0},
    {"75Bd/850Hz +30Hz", 7500, '3', 30, 0},       {"75Bd/850Hz fade10dB", 7500, '3', 0, 10},
};
constexpr double kRate = 8000;

std::string Minimodem(const std::string& path, const tono::modem::FskFormat& f) {
  char command[512];
  std::snprintf(command, sizeof command,
                "minimodem --rx -q -5 --stopbits 1.5 %.2f -M %.0f -S %.0f -f %s 2>/dev/null",
                f.baud, f.mark_hz, f.space_hz, path.c_str());
  return tono::modem::CommandOutput(command);
}

std::string Clean(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\r' || c == '\n') continue;
    out += c;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
  const std::size_t chars = argc > 2 ? static_cast<std::size_t>(std::atoi(argv[2])) : 300;
  const std::string dir = argc > 3 ? argv[3] : "/tmp";
  const std::string only = argc > 4 ? argv[4] : "";
  const std::string path = dir + "/modem_cer." + std::to_string(getpid()) + ".wav";
  std::printf("condition,snr_db,run,ours_cer,minimodem_cer,ours_cpu_s,minimodem_cpu_s,audio_s\n");
  for (const Condition& c : kConditions) {
    if (!only.empty() && only != c.name) continue;
    AirSettings s = tono::modem::FixedSpeed(AirCode::kBaudot, c.centibaud, c.tones);
    s.us_on_space = true;  // as minimodem reads and sends
    const tono::modem::FskFormat f = FormatOf(s, false);
    for (int snr = 10; snr >= -10; --snr) {
      for (int run = 0; run < runs; ++run) {
        const auto seed = static_cast<uint32_t>(1000 * run + 17 * (snr + 20) + c.centibaud);
        const std::string text = Text(chars, seed);
        Channel ch;
        ch.snr_db = snr;
        ch.offset_hz = c.offset_hz;
        ch.fade_db = c.fade_db;
        ch.mark_hz = f.mark_hz;
        ch.space_hz = f.space_hz;
        ch.seed = seed;
        const std::vector<float> audio = tono::modem::Apply(
            tono::modem::Transmit(f, text + "\n", kRate, false, true), kRate, ch);
        // Both decoders read the same 16-bit samples.
        {
          tono::audio::AudioWriter w;
          std::string error;
          if (!w.Open(path, static_cast<uint32_t>(kRate), false, error) ||
              !w.Write(audio.data(), audio.size())) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
          }
        }
        tono::audio::AudioReader r;
        std::string error;
        if (!r.Open(path, 0, error)) {
          std::fprintf(stderr, "%s\n", error.c_str());
          return 1;
        }
        std::vector<float> samples(audio.size());
        const std::size_t count = r.Read(samples.data(), samples.size());
        const double t0 = CpuSeconds();
        tono::modem::ModemAir air(kRate, kRate);
        air.Tune(s);
        std::string ours;
        char ch_out = 0;
        for (std::size_t i = 0; i < count; i += 256) {
          air.Receive(samples.data() + i, std::min<std::size_t>(256, count - i));
          while (air.Heard(ch_out)) ours += ch_out;
        }
        const double ours_cpu = CpuSeconds() - t0;
        const double m0 = ChildCpuSeconds();
        const std::string theirs = Minimodem(path, f);
        const double their_cpu = ChildCpuSeconds() - m0;
        const double n = static_cast<double>(text.size());
        std::printf("%s,%d,%d,%.5f,%.5f,%.4f,%.4f,%.2f\n", c.name, snr, run,
                    static_cast<double>(Distance(Clean(ours), text)) / n,
                    static_cast<double>(Distance(Clean(theirs), text)) / n, ours_cpu, their_cpu,
                    static_cast<double>(count) / kRate);
        std::fflush(stdout);
      }
    }
  }
  unlink(path.c_str());
  return 0;
}
