// AMTOR FEC character error rate against SNR, for the unit's FEC receiver (no other
// program here decodes AMTOR). For each SNR and run, a FEC transmission of a QSO's
// words on the T1 pair (1275/1445 Hz) goes through the channel simulator (white noise
// in 3 kHz) at 8000 Hz and into a modem air listening in AMTOR; CER is the edit
// distance between the text sent and the text printed (a mutilated character "_"
// counts as wrong) over the length sent.
//
// Prints CSV: snr_db,run,ours_cer,ours_cpu_s,audio_s
// usage: fec_cer [runs] [chars]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/cer_tools.h"
#include "tests/tono/modem/channel.h"
#include "tono/modem/modem_air.h"

namespace {

constexpr double kRate = 8000;

std::vector<float> Send(const std::string& text) {
  tono::modem::ModemAir tx(kRate, kRate);
  tono::AirSettings s;
  s.code = tono::AirCode::kAmtor;
  s.fec = true;
  tx.Tune(s);
  for (char c : text) tx.Send(0, c);
  tx.EndOver(0);
  s.fec = false;
  tx.Tune(s);
  return tono::modem::RenderTransmission(tx);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
  const std::size_t chars = argc > 2 ? static_cast<std::size_t>(std::atoi(argv[2])) : 300;
  std::printf("snr_db,run,ours_cer,ours_cpu_s,audio_s\n");
  for (int snr = 6; snr >= -8; --snr) {
    for (int run = 0; run < runs; ++run) {
      const auto seed = static_cast<uint32_t>(1000 * run + 17 * (snr + 20));
      const std::string text = tono::bench::Text(chars, seed);
      tono::modem::Channel ch;
      ch.snr_db = snr;
      ch.seed = seed;
      ch.mark_hz = 1275;
      ch.space_hz = 1445;
      std::vector<float> audio = tono::modem::Apply(Send(text), kRate, ch);
      audio.resize(audio.size() + static_cast<std::size_t>(kRate), 0.0F);
      const double t0 = tono::bench::CpuSeconds();
      tono::modem::ModemAir rx(kRate, kRate);
      tono::AirSettings s;
      s.code = tono::AirCode::kAmtor;
      rx.Tune(s);
      std::string ours;
      char c = 0;
      for (std::size_t i = 0; i < audio.size(); i += 256) {
        rx.Receive(audio.data() + i, std::min<std::size_t>(256, audio.size() - i));
        while (rx.Heard(c)) ours += c;
      }
      const double cpu = tono::bench::CpuSeconds() - t0;
      std::printf(
          "%d,%d,%.5f,%.4f,%.2f\n", snr, run,
          static_cast<double>(tono::bench::Distance(ours, text)) / static_cast<double>(text.size()),
          cpu, static_cast<double>(audio.size()) / kRate);
      std::fflush(stdout);
    }
  }
  return 0;
}
