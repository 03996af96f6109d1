// Two AMTOR ARQ modems on audio through a simulated path each way, run 10 ms at a time:
// each hears what the other keyed, delayed, moved and with noise (each way a step, 10 ms,
// later than the path's delay).
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "tests/tono/modem/audio_path.h"
#include "tono/modem/amtor_arq_modem.h"
#include "tono/modem/amtor_modem.h"

namespace tono::modem::amtor {

struct ArqAudioLink {
  static constexpr double kRate = 8000;
  static constexpr std::size_t kStep = 80;  // 10 ms
  // The transmitter's keyed sine: its power.
  static constexpr double kSignalPower =
      AmtorTransmitter::kAmplitude * AmtorTransmitter::kAmplitude / 2.0;

  ArqAudioLink(const Channel& ch, double delay_ms)
      : a(kRate, kRate),
        b(kRate, kRate),
        a_to_b(kRate, ch, delay_ms, kSignalPower),
        b_to_a(kRate, Channel{ch.snr_db, ch.offset_hz, 0, 0, 0, ch.seed + 1}, delay_ms,
               kSignalPower) {
    a.station().SetOwnCode("DLAB");
    b.station().SetOwnCode("WXYZ");
  }

  void Step() {
    a.Receive(in_a.data(), kStep);
    b.Receive(in_b.data(), kStep);
    std::array<float, kStep> out_a{};
    std::array<float, kStep> out_b{};
    a.Render(out_a.data(), kStep);
    b.Render(out_b.data(), kStep);
    for (std::size_t i = 0; i < kStep; ++i) {
      in_b[i] = a_to_b.Pass(out_a[i]);
      in_a[i] = b_to_a.Pass(out_b[i]);
    }
    char c = 0;
    while (a.station().Take(c)) a_heard += c;
    while (b.station().Take(c)) b_heard += c;
    ms += 10;
  }
  // Runs until the condition holds or the time is spent; false then.
  template <class Condition>
  bool RunUntil(Condition done, double max_ms) {
    for (const double end = ms + max_ms; ms < end;) {
      Step();
      if (done()) return true;
    }
    return false;
  }

  ArqModem a;  // calls: the master
  ArqModem b;
  AudioPath a_to_b;
  AudioPath b_to_a;
  std::array<float, kStep> in_a{};
  std::array<float, kStep> in_b{};
  std::string a_heard;
  std::string b_heard;
  double ms = 0;
};

}  // namespace tono::modem::amtor
