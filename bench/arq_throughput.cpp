// AMTOR ARQ throughput and wrong characters against SNR: two ARQ modems linked through
// the audio path (white noise in 3 kHz at the SNR, 20 Hz off, 30 ms each way), the
// caller sending a QSO's words.
//
//   setup_s     from the call to the caller's link (not in the throughput)
//   cpm         the text's characters delivered a minute, from the text's start until
//               it is all delivered (or the time is up or the link lost)
//   slots_pm    the same span's traffic combinations a minute: the characters and the
//               LTRS/FIGS shifts they took (the ideal is 400: three every 450 ms)
//   repeats     blocks the ISS sent again on a repeat, and blocks of RQ it sent for a
//               control signal it did not read
//   wrong       the edit distance between what was delivered and as much of the text
//   arq_ms      processor time per second of audio of one ARQ modem (receiving and
//               keying), the mean of the two
//   rtty_ms     the same for the unit's RTTY modem (45.45 baud) on as much audio in the
//               same run: one modem air keying the text, another receiving it through the
//               same path
//
// Prints CSV:
//   snr_db,run,linked,setup_s,delivered,cpm,slots_pm,repeats,rqs,wrong,link_lost,arq_ms,rtty_ms
// usage: arq_throughput [runs] [chars] [highest_snr] [lowest_snr]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/cer_tools.h"
#include "tests/tono/modem/arq_audio_link.h"
#include "tests/tono/modem/fixed_speed.h"
#include "tono/modem/baudot.h"
#include "tono/modem/modem_air.h"

namespace {

using tono::modem::amtor::ArqAudioLink;
using State = tono::modem::amtor::ArqStation::State;

constexpr double kCallMs = 30'000;
constexpr double kTextMs = 4 * 60'000;

// The traffic combinations text takes, the shifts counted.
std::size_t Combinations(const std::string& text) {
  tono::modem::BaudotEncoder e;
  uint8_t codes[2];
  std::size_t n = 0;
  for (char c : text) n += static_cast<std::size_t>(e.Encode(c, codes));
  return n;
}

// Processor time per second of audio of the unit's RTTY modem: a modem air keying
// text for ms, another receiving it through the path (the time of both counted).
double RttyMsPerSecond(const std::string& text, int snr, uint32_t seed, double ms) {
  constexpr double kRate = ArqAudioLink::kRate;
  const tono::AirSettings s = tono::modem::FixedSpeed(tono::AirCode::kBaudot, 4545, '1');
  tono::modem::ModemAir tx(kRate, kRate);
  tono::modem::ModemAir rx(kRate, kRate);
  tx.Tune(s);
  rx.Tune(s);
  for (char c : text) tx.Send(0, c);
  tono::modem::AudioPath path(kRate,
                              tono::modem::Channel{static_cast<double>(snr), 20, 0, 0, 0, seed}, 30,
                              ArqAudioLink::kSignalPower);
  std::vector<float> out(ArqAudioLink::kStep);
  std::vector<float> in(ArqAudioLink::kStep);
  double cpu = 0;
  char c = 0;
  for (double t = 0; t < ms; t += 10) {
    const double t0 = ArqAudioLink::Timed::Now();
    tx.Render(out.data(), out.size());
    const double t1 = ArqAudioLink::Timed::Now();
    for (std::size_t i = 0; i < out.size(); ++i) in[i] = path.Pass(out[i]);
    const double t2 = ArqAudioLink::Timed::Now();
    rx.Receive(in.data(), in.size());
    while (rx.Heard(c)) {
    }
    cpu += (t1 - t0) + (ArqAudioLink::Timed::Now() - t2);
  }
  return 1000 * cpu / (ms / 1000);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
  const std::size_t chars = argc > 2 ? static_cast<std::size_t>(std::atoi(argv[2])) : 600;
  const int highest = argc > 3 ? std::atoi(argv[3]) : 10;
  const int lowest = argc > 4 ? std::atoi(argv[4]) : -8;
  std::printf(
      "snr_db,run,linked,setup_s,delivered,cpm,slots_pm,repeats,rqs,wrong,link_lost,arq_ms,"
      "rtty_ms\n");
  for (int snr = highest; snr >= lowest; --snr) {
    for (int run = 0; run < runs; ++run) {
      const auto seed = static_cast<uint32_t>(1000 * run + 17 * (snr + 20));
      const std::string text = tono::bench::Text(chars, seed);
      ArqAudioLink link(tono::modem::Channel{static_cast<double>(snr), 20, 0, 0, 0, seed}, 30);
      link.a.station().Call("WXYZ");
      const bool linked =
          link.RunUntil([&] { return link.a.station().state() == State::kIss; }, kCallMs);
      const double setup_ms = link.ms;
      double minutes = 0;
      if (linked) {
        for (char c : text) link.a.station().Send(c);
        link.RunUntil(
            [&] {
              return link.b_heard.size() >= text.size() ||
                     link.b.station().state() == State::kStandby;
            },
            kTextMs);
        minutes = (link.ms - setup_ms) / 60'000;
      }
      const std::string& got = link.b_heard;
      const std::size_t wrong = tono::bench::Distance(got, text.substr(0, got.size()));
      const auto per_minute = [&](std::size_t n) {
        return minutes > 0 ? static_cast<double>(n) / minutes : 0.0;
      };
      const double arq_ms = 1000 * (link.a_cpu_s + link.b_cpu_s) / 2 / (link.ms / 1000);
      std::printf("%d,%d,%d,%.1f,%zu,%.0f,%.0f,%d,%d,%zu,%d,%.3f,%.3f\n", snr, run, linked ? 1 : 0,
                  linked ? setup_ms / 1000 : 0.0, got.size(), per_minute(got.size()),
                  per_minute(Combinations(got)), link.a.station().repeats(), link.a.station().rqs(),
                  wrong, link.b.station().lost() ? 1 : 0, arq_ms,
                  RttyMsPerSecond(text, snr, seed, link.ms));
      std::fflush(stdout);
    }
  }
}
