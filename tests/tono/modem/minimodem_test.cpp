// Interop with minimodem, an FSK modem nobody here wrote: what our transmitter sends
// it decodes exactly, and what it sends our receiver decodes exactly, as WAV files, at
// the shifts, tone pairs and speeds it supports. minimodem's Baudot unshifts on space
// and sends that way, so the unit's US-on-space switch is on for these.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/tono/modem/channel.h"
#include "tests/tono/modem/command_output.h"
#include "tests/tono/modem/fixed_speed.h"
#include "tests/tono/modem/peer.h"
#include "tono/audio/audio_file.h"
#include "tono/modem/modem_air.h"

namespace tono::modem {
namespace {

struct Case {
  AirCode code;
  uint32_t centibaud;
  char tones;
  uint8_t ascii_bits;
  uint32_t rate;
};

const Case kCases[] = {
    {AirCode::kBaudot, 4545, '1', 7, 8000},  {AirCode::kBaudot, 5000, '2', 7, 11025},
    {AirCode::kBaudot, 7500, '3', 7, 8000},  {AirCode::kBaudot, 10000, '4', 7, 48000},
    {AirCode::kBaudot, 5688, '5', 7, 12000}, {AirCode::kBaudot, 4545, '6', 7, 44100},
    {AirCode::kAscii, 11000, '1', 7, 8000},  {AirCode::kAscii, 11000, '3', 8, 11025},
    {AirCode::kAscii, 30000, '6', 8, 48000}, {AirCode::kAscii, 15000, '2', 7, 8000},
};

constexpr const char* kBaudotText = "CQ CQ DE DL1ABC DL1ABC RST 599 599 (73) 3/4 A.B, C? D:-";
constexpr const char* kAsciiText = "cq de dl1abc: RST 599, {73} ~ok? <ar>";

AirSettings SettingsOf(const Case& c) {
  AirSettings s = FixedSpeed(c.code, c.centibaud, c.tones);
  s.us_on_space = true;
  s.ascii_bits = c.ascii_bits;
  return s;
}

std::string Describe(const Case& c) {
  return std::string(c.code == AirCode::kBaudot ? "baudot " : "ascii ") +
         std::to_string(c.centibaud) + " cBd tones " + c.tones + " bits " +
         std::to_string(c.ascii_bits) + " at " + std::to_string(c.rate) + " Hz";
}

// minimodem's options for the case's framing, speed and tones.
std::string MinimodemArgs(const Case& c) {
  const FskFormat f = FormatOf(SettingsOf(c), false);
  char args[160];
  std::snprintf(args, sizeof args, "%s %.2f -M %.0f -S %.0f",
                c.code == AirCode::kBaudot ? "-5 --stopbits 1.5"
                : c.ascii_bits == 8        ? "-8"
                                           : "-7",
                f.baud, f.mark_hz, f.space_hz);
  return args;
}

class Minimodem : public PeerTest {
 protected:
  void SetUp() override {
    if (std::system("minimodem --version > /dev/null 2>&1") != 0) {
      FAIL() << "minimodem is not installed (scripts/install-deps --tests)";
    }
    PeerTest::SetUp();
  }
};

TEST_F(Minimodem, DecodesWhatWeSend) {
  for (const Case& c : kCases) {
    const std::string text = c.code == AirCode::kBaudot ? kBaudotText : kAsciiText;
    const AirSettings s = SettingsOf(c);
    const std::vector<float> audio =
        Transmit(FormatOf(s, false), text + "\n", c.rate, false, s.us_on_space);
    const std::string path = dir_ + "/ours.wav";
    {
      audio::AudioWriter writer;
      std::string error;
      ASSERT_TRUE(writer.Open(path, c.rate, false, error)) << error;
      ASSERT_TRUE(writer.Write(audio.data(), audio.size()));
    }
    const std::string heard =
        CommandOutput("minimodem --rx -q " + MinimodemArgs(c) + " -f " + path + " 2>/dev/null");
    EXPECT_EQ(heard, text + "\n") << Describe(c);
  }
}

TEST_F(Minimodem, WeDecodeWhatItSends) {
  for (const Case& c : kCases) {
    const std::string text = c.code == AirCode::kBaudot ? kBaudotText : kAsciiText;
    const std::string path = dir_ + "/theirs.wav";
    const std::string command = "printf '%s\\n' '" + text + "' | minimodem --tx -q " +
                                MinimodemArgs(c) + " -R " + std::to_string(c.rate) + " -f " + path +
                                " 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    audio::AudioReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(path, 0, error)) << error;
    ModemAir air(reader.rate(), reader.rate(), c.ascii_bits);
    air.Tune(SettingsOf(c));
    std::vector<float> block(1024);
    std::size_t n = 0;
    std::string heard;
    char ch = 0;
    while ((n = reader.Read(block.data(), block.size())) > 0) {
      air.Receive(block.data(), n);
      while (air.Heard(ch)) heard += ch;
    }
    // minimodem ends a line with LF alone; Baudot carries it as its own code.
    EXPECT_EQ(heard, text + "\n") << Describe(c);
  }
}

}  // namespace
}  // namespace tono::modem
