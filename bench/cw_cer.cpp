// CW character error rate against SNR: the unit's CW receiver and multimon-ng's on the
// same files. For each SNR and run, the CW transmitter keys a QSO's words at 20 WPM
// (the unit's speed), the channel simulator adds white noise in 3 kHz, and the audio
// goes into a raw 16-bit file at 22050 Hz (multimon-ng's own rate). Our receiver, set
// to the unit's speed, reads it in blocks as from a sound card; multimon-ng -a
// MORSE_CW reads the file, told the dot's length. CER is the edit distance between the
// text sent and each decoded text (spaces made single) over the length sent.
//
// Prints CSV: snr_db,run,ours_cer,multimon_cer,ours_cpu_s,multimon_cpu_s,audio_s
// usage: cw_cer [runs] [chars] [workdir]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/cer_tools.h"
#include "tests/tono/modem/channel.h"
#include "tests/tono/modem/command_output.h"
#include "tests/tono/modem/cw_channel.h"
#include "tono/audio/audio_file.h"

namespace {

constexpr double kRate = 22050;
constexpr double kWpm = 20;
constexpr double kPitch = 700;

}  // namespace

int main(int argc, char** argv) {
  using tono::bench::Distance;
  const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
  const std::size_t chars = argc > 2 ? static_cast<std::size_t>(std::atoi(argv[2])) : 200;
  const std::string dir = argc > 3 ? argv[3] : "/tmp";
  const std::string path = dir + "/cw_cer." + std::to_string(getpid()) + ".raw";
  std::printf("snr_db,run,ours_cer,multimon_cer,ours_cpu_s,multimon_cpu_s,audio_s\n");
  for (int snr = 6; snr >= -10; snr -= 2) {
    for (int run = 0; run < runs; ++run) {
      const auto seed = static_cast<uint32_t>(1000 * run + 17 * (snr + 20));
      const std::string text = tono::bench::Text(chars, seed);
      std::vector<float> clean(static_cast<std::size_t>(kRate / 2), 0.0F);
      const std::vector<float> cw = tono::modem::TransmitCw(text, kWpm, kPitch, kRate);
      clean.insert(clean.end(), cw.begin(), cw.end());
      clean.resize(clean.size() + static_cast<std::size_t>(2 * kRate), 0.0F);
      tono::modem::Channel ch;
      ch.snr_db = snr;
      ch.seed = seed;
      // The SNR is the keyed signal's: Apply measures it where the clean audio sounds.
      const std::vector<float> audio = tono::modem::Apply(clean, kRate, ch);
      {
        tono::audio::AudioWriter w;
        std::string error;
        if (!w.Open(path, static_cast<uint32_t>(kRate), true, error) ||
            !w.Write(audio.data(), audio.size())) {
          std::fprintf(stderr, "%s\n", error.c_str());
          return 1;
        }
      }
      tono::audio::AudioReader r;
      std::string error;
      if (!r.Open(path, static_cast<uint32_t>(kRate), error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
      }
      std::vector<float> samples(audio.size());
      samples.resize(r.Read(samples.data(), samples.size()));
      const double t0 = tono::bench::CpuSeconds();
      const std::string ours = tono::modem::ReceiveCw(samples, kWpm, kPitch, kRate);
      const double ours_cpu = tono::bench::CpuSeconds() - t0;
      const double m0 = tono::bench::ChildCpuSeconds();
      const std::string dot = std::to_string(static_cast<int>(1200 / kWpm));
      const std::string theirs =
          tono::modem::CommandOutput("multimon-ng -q -c -a MORSE_CW -d " + dot + " -g " + dot +
                                     " -t raw " + path + " 2>/dev/null");
      const double their_cpu = tono::bench::ChildCpuSeconds() - m0;
      const double n = static_cast<double>(text.size());
      std::printf("%d,%d,%.5f,%.5f,%.4f,%.4f,%.2f\n", snr, run,
                  static_cast<double>(Distance(tono::modem::Words(ours), text)) / n,
                  static_cast<double>(Distance(tono::modem::Words(theirs), text)) / n, ours_cpu,
                  their_cpu, static_cast<double>(samples.size()) / kRate);
      std::fflush(stdout);
    }
  }
  unlink(path.c_str());
  return 0;
}
