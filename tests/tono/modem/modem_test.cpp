#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "tests/tono/modem/channel.h"
#include "tests/tono/modem/fixed_speed.h"
#include "tono/modem/modem_air.h"

namespace tono::modem {
namespace {

constexpr const char* kText = "CQ CQ DE DL1ABC DL1ABC PSE K 599 73\r\n";

AirSettings Rtty(uint32_t centibaud = 4545, char tones = '1') {
  return FixedSpeed(AirCode::kBaudot, centibaud, tones);
}

AirSettings Ascii(uint32_t centibaud, char tones = '1') {
  AirSettings s = Rtty(centibaud, tones);
  s.code = AirCode::kAscii;
  return s;
}

std::string Hear(const AirSettings& s, const std::vector<float>& audio, double rate,
                 uint8_t ascii_bits = 7) {
  ModemAir air(rate, rate, ascii_bits);
  air.Tune(s);
  // In blocks, as a sound card delivers them.
  for (std::size_t i = 0; i < audio.size(); i += 441) {
    air.Receive(audio.data() + i, std::min<std::size_t>(441, audio.size() - i));
  }
  std::string text;
  char c = 0;
  while (air.Heard(c)) text += c;
  return text;
}

std::vector<float> Send(const AirSettings& s, const std::string& text, double rate,
                        uint8_t ascii_bits = 7) {
  AirSettings t = s;
  t.ascii_bits = ascii_bits;
  return Transmit(FormatOf(t, s.tx_inverted), text, rate, s.diddle, s.us_on_space);
}

TEST(Modem, RoundTripAtEverySpeedShiftAndRate) {
  struct Case {
    AirSettings s;
    double rate;
  };
  std::vector<Case> cases;
  for (const uint32_t speed : {4545u, 5000u, 5688u, 7420u, 10000u}) {
    cases.push_back({Rtty(speed, '1'), 8000});
  }
  for (const char tones : {'2', '3', '4', '5', '6'}) cases.push_back({Rtty(4545, tones), 11025});
  for (const uint32_t speed : {11000u, 15000u, 30000u}) cases.push_back({Ascii(speed, '3'), 48000});
  cases.push_back({Ascii(11000, '1'), 12000});
  cases.push_back({Rtty(4545, '1'), 44100});
  for (const Case& c : cases) {
    const std::string text = c.s.code == AirCode::kAscii ? "cq de dl1abc: <73> ~!\r\n" : kText;
    EXPECT_EQ(Hear(c.s, Send(c.s, text, c.rate), c.rate), text)
        << "code " << int(c.s.code) << " speed " << c.s.speed_centibaud << " tones "
        << c.s.tone_digit << " rate " << c.rate;
  }
}

TEST(Modem, EightBitAsciiKeepsTheEighthBitOnAir) {
  const AirSettings s = Ascii(11000);
  // 8 data bits: a 7-bit receiver sees the 8th place as its stop bit, which is space for
  // a character with bit 7 clear... but here the text has none set, so both agree.
  EXPECT_EQ(Hear(s, Send(s, "ABC xyz\r\n", 8000, 8), 8000, 8), "ABC xyz\r\n");
}

TEST(Modem, InversionMustMatchOnBothSides) {
  AirSettings tx = Rtty();
  tx.tx_inverted = true;
  const std::vector<float> audio = Send(tx, kText, 8000);
  AirSettings rx = Rtty();
  EXPECT_NE(Hear(rx, audio, 8000), kText);
  rx.rx_inverted = true;
  EXPECT_EQ(Hear(rx, audio, 8000), kText);
}

TEST(Modem, UnshiftOnSpaceFollowsTheReceiversSwitch) {
  AirSettings s = Rtty();
  const std::vector<float> audio = Send(s, "599 599", 8000);
  EXPECT_EQ(Hear(s, audio, 8000), "599 599");
  s.us_on_space = true;
  EXPECT_EQ(Hear(s, audio, 8000), "599 TOO");
}

TEST(Modem, ThroughNoiseOffsetAndFading) {
  struct Case {
    const char* name;
    AirSettings s;
    Channel ch;
  };
  const AirSettings r45 = Rtty(4545, '1');
  const AirSettings r75 = Rtty(7500, '3');
  const Case cases[] = {
      {"45.45 Bd at 0 dB", r45, {.snr_db = 0}},
      {"75 Bd 850 Hz at 0 dB", r75, {.snr_db = 0}},
      {"45 Hz high", r45, {.snr_db = 20, .offset_hz = 45}},
      {"50 Hz low", r45, {.snr_db = 20, .offset_hz = -50}},
      {"space faded 10 dB", r45, {.snr_db = 10, .fade_db = 10}},
      {"75 Bd faded, 30 Hz off, 3 dB", r75, {.snr_db = 3, .offset_hz = 30, .fade_db = 10}},
  };
  // A line of RY first, as an operator's tuning: the AFC has it to find the signal.
  const std::string text = std::string("RYRYRYRYRY ") + kText;
  for (const Case& c : cases) {
    Channel ch = c.ch;
    const FskFormat f = FormatOf(c.s, false);
    ch.mark_hz = f.mark_hz;
    ch.space_hz = f.space_hz;
    const std::string heard = Hear(c.s, Apply(Send(c.s, text, 8000), 8000, ch), 8000);
    // What comes after the tuning line must be exact.
    const auto at = heard.find("CQ CQ");
    ASSERT_NE(at, std::string::npos) << c.name << ": " << heard;
    EXPECT_EQ(heard.substr(at), kText) << c.name;
  }
}

TEST(Modem, FirstWordAfterTheLeaderOfAWeakSignal) {
  // The noise just before the leader frames a start bit of its own; what it showed of
  // the space tone must not move the threshold for the first characters, whose FIGS
  // would be lost ("599" read as "TOO").
  const AirSettings s = Rtty();
  const FskFormat f = FormatOf(s, false);
  const std::string text = "599 DE DL1ABC 14085 K\r\n";
  const std::vector<float> clean = Send(s, text, 8000);
  for (uint32_t seed = 1; seed <= 16; ++seed) {
    const Channel ch{.snr_db = -5, .space_hz = f.space_hz, .mark_hz = f.mark_hz, .seed = seed};
    const std::string heard = Hear(s, Apply(clean, 8000, ch), 8000);
    EXPECT_EQ(heard.substr(0, 4), "599 ") << "seed " << seed << ": " << heard;
  }
}

TEST(Modem, AutomaticSpeedFindsTheBitLength) {
  for (const uint32_t speed : {4545u, 5000u, 7420u, 10000u}) {
    const std::string text = std::string("RYRYRYRYRYRYRYRY ") + kText;
    const std::vector<float> audio = Send(Rtty(speed), text, 8000);
    AirSettings rx = Rtty(4545);
    rx.speed_auto = true;
    const std::string heard = Hear(rx, audio, 8000);
    const auto at = heard.find("CQ CQ");
    ASSERT_NE(at, std::string::npos) << speed << ": " << heard;
    EXPECT_EQ(heard.substr(at), kText) << speed;
  }
}

TEST(Modem, SquelchKeepsNoiseAndJunkOffTheScreen) {
  const double rate = 8000;
  std::mt19937 rng(7);
  std::normal_distribution<float> gauss(0, 0.3F);
  struct Case {
    const char* name;
    std::vector<float> audio;
    std::size_t most;
  };
  std::vector<Case> cases;
  std::vector<float> noise(static_cast<std::size_t>(120 * rate));
  for (float& x : noise) x = gauss(rng);
  cases.push_back({"two minutes of white noise", noise, 2});
  cases.push_back({"silence", std::vector<float>(80000, 0.0F), 0});
  cases.push_back({"DC", std::vector<float>(80000, 0.7F), 0});
  std::vector<float> tone(80000);
  std::vector<float> clipped(80000);
  for (std::size_t i = 0; i < tone.size(); ++i) {
    tone[i] = 0.5F * static_cast<float>(
                         std::sin(2 * std::numbers::pi * 1445 * static_cast<double>(i) / rate));
    clipped[i] = tone[i] > 0 ? 1.0F : -1.0F;
  }
  cases.push_back({"the space tone alone", tone, 0});
  cases.push_back({"a clipped space tone", clipped, 0});
  // A steady carrier 10 dB under the noise (in 3 kHz) on the space tone: the threshold
  // correction must not take it and the noise for a signal with its mark faded.
  std::vector<float> carrier(static_cast<std::size_t>(600 * rate));
  const double amplitude = std::sqrt(2 * 0.3 * 0.3 * 3000 / (rate / 2) / 10);
  for (std::size_t i = 0; i < carrier.size(); ++i) {
    carrier[i] =
        gauss(rng) + static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * 1445 *
                                                             static_cast<double>(i) / rate));
  }
  cases.push_back({"ten minutes of a weak space tone in noise", carrier, 10});  // one a minute
  for (const Case& c : cases) {
    EXPECT_LE(Hear(Rtty(), c.audio, rate).size(), c.most) << c.name;
  }
}

TEST(Modem, BitEdgesKeepTheirTimeOverALongOver) {
  // 400 characters at 45.45 Bd at 11025 Hz: the over lasts exactly its bits.
  const double rate = 11025;
  const FskFormat f = FormatOf(Rtty(), false);
  const std::string text(400, 'R');
  const std::vector<float> audio = Transmit(f, text, rate);
  const double bits = 7.5 * static_cast<double>(text.size() + 1);  // the LTRS in front
  const double keyed_s =
      Modulator::kLeaderMs / 1000 + bits / 45.45 + Modulator::kTailBits / 45.45 + 0.005;
  const double total_s = Modulator::kPttLeadMs / 1000 + keyed_s + Modulator::kPttTailMs / 1000;
  EXPECT_NEAR(static_cast<double>(audio.size()), total_s * rate, 256 + 2);  // one render block
}

TEST(Modem, DiddleFillsAnIdleOverWithLetters) {
  for (const bool diddle : {false, true}) {
    Modulator m(8000);
    FskFormat f = FormatOf(Rtty(), false);
    m.SetFormat(f, diddle, false);
    m.Send('E');
    std::vector<float> audio(8000 * 3);
    m.Render(audio.data(), audio.size());
    EXPECT_TRUE(m.Keyed());
    Demodulator d(8000);
    d.SetFormat(f, false);
    d.Process(audio.data(), audio.size());
    uint16_t data = 0;
    int letters = 0;
    int e = 0;
    while (d.Take(data)) {
      letters += data == kLtrs;
      e += data == 0x01;
    }
    EXPECT_EQ(e, 1) << diddle;
    if (diddle) {
      EXPECT_GE(letters, 14);  // 3 s of 165 ms characters, less the leader
    } else {
      EXPECT_EQ(letters, 1);  // the one that starts the transmission
    }
  }
}

TEST(Modem, ReceiverIsDeafToItsOwnTransmitter) {
  ModemAir air(8000, 8000);
  air.Tune(Rtty());
  for (char c : std::string(kText)) air.Send(0, c);
  air.EndOver(0);
  std::vector<float> block(400);
  int ptt_blocks = 0;
  while (air.Ptt()) {
    air.Render(block.data(), block.size());
    air.Receive(block.data(), block.size());  // the receiver hears the transmitter
    ++ptt_blocks;
  }
  EXPECT_GT(ptt_blocks, 100);
  char c = 0;
  EXPECT_FALSE(air.Heard(c));
}

TEST(Modem, ArbitrarySamplesNeverBreakTheReceiver) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> any(-1e30F, 1e30F);
  std::vector<float> junk(50000);
  for (float& x : junk) x = any(rng);
  junk[100] = std::nanf("");
  junk[200] = INFINITY;
  AirSettings s = Rtty();
  s.speed_auto = true;
  ModemAir air(48000, 48000);
  air.Tune(s);
  air.Receive(junk.data(), junk.size());
  // Then a clean signal is read as before.
  const std::string text = std::string("RYRYRYRY ") + kText;
  const std::vector<float> audio = Send(Rtty(), text, 48000);
  air.Receive(audio.data(), audio.size());
  std::string heard;
  char c = 0;
  while (air.Heard(c)) heard += c;
  EXPECT_NE(heard.find(kText), std::string::npos) << heard;
}

}  // namespace
}  // namespace tono::modem
