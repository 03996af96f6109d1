// AMTOR ARQ throughput and wrong characters against SNR: two ARQ modems linked through
// the audio path (white noise in 3 kHz at the SNR, 20 Hz off, 30 ms each way), the
// caller sending a QSO's words. Throughput is the characters delivered a minute from
// the text's start until it is all delivered (or the time is up or the link lost);
// wrong is the edit distance between what was delivered and as much of the text.
//
// Prints CSV: snr_db,run,linked,delivered,cpm,wrong,link_lost
// usage: arq_throughput [runs] [chars]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/cer_tools.h"
#include "tests/tono/modem/arq_audio_link.h"

namespace {

using tono::modem::amtor::ArqAudioLink;
using State = tono::modem::amtor::ArqStation::State;

constexpr double kCallMs = 30'000;
constexpr double kTextMs = 4 * 60'000;

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
  const std::size_t chars = argc > 2 ? static_cast<std::size_t>(std::atoi(argv[2])) : 600;
  std::printf("snr_db,run,linked,delivered,cpm,wrong,link_lost\n");
  for (int snr = 10; snr >= -8; --snr) {
    for (int run = 0; run < runs; ++run) {
      const auto seed = static_cast<uint32_t>(1000 * run + 17 * (snr + 20));
      const std::string text = tono::bench::Text(chars, seed);
      ArqAudioLink link(tono::modem::Channel{static_cast<double>(snr), 20, 0, 0, 0, seed}, 30);
      link.a.station().Call("WXYZ");
      const bool linked =
          link.RunUntil([&] { return link.a.station().state() == State::kIss; }, kCallMs);
      double minutes = 0;
      if (linked) {
        for (char c : text) link.a.station().Send(c);
        const double start = link.ms;
        link.RunUntil(
            [&] {
              return link.b_heard.size() >= text.size() ||
                     link.b.station().state() == State::kStandby;
            },
            kTextMs);
        minutes = (link.ms - start) / 60'000;
      }
      const std::string& got = link.b_heard;
      const std::size_t wrong = tono::bench::Distance(got, text.substr(0, got.size()));
      std::printf("%d,%d,%d,%zu,%.0f,%zu,%d\n", snr, run, linked ? 1 : 0, got.size(),
                  minutes > 0 ? static_cast<double>(got.size()) / minutes : 0.0, wrong,
                  link.b.station().lost() ? 1 : 0);
      std::fflush(stdout);
    }
  }
}
