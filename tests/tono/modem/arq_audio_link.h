// Two AMTOR ARQ modems on audio through a simulated path each way, run 10 ms at a time:
// each hears what the other keyed, delayed, moved and with noise (each way a step, 10 ms,
// later than the path's delay). Each modem's processor time is counted apart.
#pragma once

#include <time.h>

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

  // back_delay_ms: b to a, when not the same as a to b.
  ArqAudioLink(const Channel& ch, double delay_ms, double back_delay_ms = -1)
      : a(kRate, kRate),
        b(kRate, kRate),
        audio(AudioPath(kRate, ch, delay_ms, kSignalPower),
              AudioPath(kRate, Channel{ch.snr_db, ch.offset_hz, 0, 0, 0, ch.seed + 1},
                        back_delay_ms < 0 ? delay_ms : back_delay_ms, kSignalPower),
              kStep) {
    a.station().SetOwnCode("DLAB");
    b.station().SetOwnCode("WXYZ");
  }

  // A modem whose Receive and Render add their processor time up.
  struct Timed {
    ArqModem& modem;
    double& cpu_s;
    void Receive(const float* in, std::size_t n) {
      Count([&] { modem.Receive(in, n); });
    }
    void Render(float* out, std::size_t n) {
      Count([&] { modem.Render(out, n); });
    }
    template <class Work>
    void Count(Work work) {
      const double t0 = Now();
      work();
      cpu_s += Now() - t0;
    }
    static double Now() {
      timespec t{};
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
      return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
    }
  };

  void Step() {
    Timed ta{a, a_cpu_s};
    Timed tb{b, b_cpu_s};
    audio.Step(ta, tb);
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
  AudioDuplex audio;
  std::string a_heard;
  std::string b_heard;
  double ms = 0;
  double a_cpu_s = 0;
  double b_cpu_s = 0;
};

}  // namespace tono::modem::amtor
