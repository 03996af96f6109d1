// The CW transmitter and receiver against each other: exact copy across the speeds the
// receiver follows and the rates a card runs at, through level changes and noise; clean
// keying (element lengths, no clicks); the squelch on noise alone.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "tests/tono/modem/channel.h"
#include "tests/tono/modem/cw_channel.h"
#include "tono/modem/morse.h"

namespace tono::modem {
namespace {

constexpr double kPitch = 700;
constexpr const char* kText = "CQ CQ DE DL1ABC/P PSE K = RST 599 73, TU? (QRZ) 0123456789.";

TEST(Morse, EverySignReadsBackAsItsCharacter) {
  const std::string all = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,?/=+-():'\"@";
  for (char c : all) {
    ASSERT_FALSE(MorseOf(c).empty()) << c;
    EXPECT_EQ(CharOfMorse(MorseOf(c)), c) << c;
  }
  EXPECT_EQ(MorseOf('q'), MorseOf('Q'));
  EXPECT_TRUE(MorseOf('#').empty());
  EXPECT_EQ(CharOfMorse("........"), 0);
  EXPECT_EQ(CharOfMorse(""), 0);
}

TEST(Cw, CopiesExactlyAtEverySpeedAndRate) {
  struct Case {
    double wpm;
    double rate;
  };
  const Case cases[] = {{10, 8000},  {12, 11025}, {20, 8000}, {25, 44100},
                        {30, 48000}, {35, 12000}, {40, 8000}};
  for (const Case& c : cases) {
    const std::vector<float> audio = TransmitCw(kText, c.wpm, kPitch, c.rate);
    // The receiver starts at the unit's speed and must find the sender's.
    EXPECT_EQ(ReceiveCw(audio, 20, kPitch, c.rate), kText) << c.wpm << " wpm at " << c.rate;
  }
}

TEST(Cw, FollowsTheSignalLevel) {
  const double rate = 8000;
  const std::vector<float> clean = TransmitCw(kText, 20, kPitch, rate);
  struct Case {
    const char* what;
    double start_db;
    double end_db;
  };
  const Case cases[] = {{"weak", -40, -40}, {"fading 30 dB", 0, -30}, {"rising 30 dB", -30, 0}};
  for (const Case& c : cases) {
    std::vector<float> audio = clean;
    for (std::size_t i = 0; i < audio.size(); ++i) {
      const double db = c.start_db + (c.end_db - c.start_db) * static_cast<double>(i) /
                                         static_cast<double>(audio.size());
      audio[i] = static_cast<float>(audio[i] * std::pow(10.0, db / 20));
    }
    Channel ch;
    ch.snr_db = 20;  // against the signal's mean level
    EXPECT_EQ(ReceiveCw(Apply(audio, rate, ch), 20, kPitch, rate), kText) << c.what;
  }
}

TEST(Cw, CopiesThroughNoise) {
  const double rate = 8000;
  const std::vector<float> clean = TransmitCw(kText, 20, kPitch, rate);
  for (const uint32_t seed : {1u, 2u, 3u}) {
    Channel ch;
    ch.snr_db = 3;  // in 3 kHz
    ch.seed = seed;
    EXPECT_EQ(ReceiveCw(Apply(clean, rate, ch), 20, kPitch, rate), kText) << "seed " << seed;
  }
}

TEST(Cw, FollowsASpeedChangeInsideAWord) {
  const double rate = 8000;
  std::vector<float> audio = TransmitCw("PARIS PARIS PA", 12, kPitch, rate);
  audio.resize(audio.size() - static_cast<std::size_t>(0.04 * rate));  // the PTT tail
  const std::vector<float> fast = TransmitCw("RIS CQ TEST DE DL1ABC", 30, kPitch, rate);
  audio.insert(audio.end(), fast.begin() + static_cast<long>(0.06 * rate), fast.end());
  const std::string heard = ReceiveCw(audio, 20, kPitch, rate);
  EXPECT_EQ(heard.substr(0, 12), "PARIS PARIS ") << heard;
  // The word the speed changed in may lose a character or two; what follows is exact.
  const std::string tail = "CQ TEST DE DL1ABC";
  ASSERT_GE(heard.size(), tail.size()) << heard;
  EXPECT_EQ(heard.substr(heard.size() - tail.size()), tail) << heard;
}

TEST(Cw, ElementsHaveTheirLengthAndNoClicks) {
  const double rate = 48000;
  for (const double wpm : {12.0, 20.0, 40.0}) {
    const std::vector<float> audio = TransmitCw("E", wpm, kPitch, rate);
    // The dot at half its amplitude lasts 1200 / wpm ms.
    std::size_t first = audio.size();
    std::size_t last = 0;
    for (std::size_t i = 0; i < audio.size(); ++i) {
      if (std::abs(audio[i]) >= 0.25F * 0.9F) {  // near the half of the peak 0.5
        first = std::min(first, i);
        last = i;
      }
    }
    const double ms = static_cast<double>(last - first) * 1000 / rate;
    EXPECT_NEAR(ms, 1200 / wpm, 1.5) << wpm;
  }
  // The spectrum of keyed text: beyond 250 Hz from the pitch, 50 dB below the tone.
  const std::vector<float> audio = TransmitCw("PARIS PARIS", 40, kPitch, rate);
  double near = 0;
  double far = 0;
  for (double hz = 100; hz < 3000; hz += 10) {
    const std::complex<double> step = std::polar(1.0, -2 * std::numbers::pi * hz / rate);
    std::complex<double> phasor{1, 0};
    std::complex<double> sum{0, 0};
    for (const float x : audio) {
      sum += static_cast<double>(x) * phasor;
      phasor *= step;
    }
    (std::abs(hz - kPitch) <= 250 ? near : far) += std::norm(sum);
  }
  EXPECT_LT(10 * std::log10(far / near), -50);
}

TEST(Cw, NoiseAlonePrintsAlmostNothing) {
  const double rate = 8000;
  // Noise of the power a tone of amplitude 0.5 would have at about 0 dB in 3 kHz.
  std::vector<float> noise(static_cast<std::size_t>(600 * rate));
  std::mt19937 rng(7);
  std::normal_distribution<float> gauss(0, 0.5F);
  for (float& x : noise) x = gauss(rng);
  const std::string heard = ReceiveCw(noise, 20, kPitch, rate);
  // Ten minutes of noise: at most one false character a minute.
  EXPECT_LE(heard.size(), 10U) << heard;
}

}  // namespace
}  // namespace tono::modem
