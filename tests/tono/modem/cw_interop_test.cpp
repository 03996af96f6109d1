// CW interop with programs nobody here wrote: what our transmitter keys, written to a
// WAV file, multimon-ng's Morse decoder copies exactly; what ebook2cw keys, our
// receiver copies exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/tono/modem/command_output.h"
#include "tests/tono/modem/cw_channel.h"
#include "tests/tono/modem/peer.h"
#include "tono/audio/audio_file.h"

namespace tono::modem {
namespace {

constexpr double kPitch = 700;
constexpr const char* kText = "CQ CQ DE DL1ABC DL1ABC PSE K";

using CwInterop = PeerTest;

TEST_F(CwInterop, MultimonDecodesWhatWeSend) {
  ASSERT_EQ(std::system("command -v multimon-ng > /dev/null"), 0)
      << "multimon-ng is not installed (scripts/install-deps --tests)";
  // multimon-ng reads raw audio at its own rate, 22050 Hz, and is told the dot's length
  // as minimodem is told the speed (its timing follows from 50 ms otherwise).
  const double rate = 22050;
  for (const double wpm : {12.0, 20.0, 30.0}) {
    std::vector<float> audio(static_cast<std::size_t>(rate / 2), 0.0F);
    const std::vector<float> cw = TransmitCw(kText, wpm, kPitch, rate);
    audio.insert(audio.end(), cw.begin(), cw.end());
    audio.resize(audio.size() + static_cast<std::size_t>(2 * rate), 0.0F);
    const std::string path = dir_ + "/ours.raw";
    {
      audio::AudioWriter writer;
      std::string error;
      ASSERT_TRUE(writer.Open(path, static_cast<uint32_t>(rate), true, error)) << error;
      ASSERT_TRUE(writer.Write(audio.data(), audio.size()));
    }
    const std::string dot = std::to_string(static_cast<int>(std::lround(1200 / wpm)));
    const std::string heard = CommandOutput("multimon-ng -q -c -a MORSE_CW -d " + dot + " -g " +
                                            dot + " -t raw " + path + " 2>/dev/null");
    EXPECT_EQ(Words(heard), kText) << wpm << " wpm: " << heard;
  }
}

TEST_F(CwInterop, WeDecodeWhatEbook2cwSends) {
  ASSERT_EQ(std::system("command -v ebook2cw > /dev/null && command -v sox > /dev/null"), 0)
      << "ebook2cw and sox are not installed (scripts/install-deps --tests)";
  const std::string text_path = dir_ + "/text.txt";
  {
    FILE* f = std::fopen(text_path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "%s\n", kText);
    std::fclose(f);
  }
  struct Case {
    int wpm;
    int rate;
  };
  for (const Case c : {Case{12, 8000}, Case{20, 11025}, Case{30, 8000}, Case{40, 48000}}) {
    // ebook2cw writes OGG (its home directory keeps its settings: a fresh one here);
    // sox makes that a WAV.
    const std::string base = dir_ + "/eb";
    const std::string command = "cd " + dir_ + " && HOME=" + dir_ + " ebook2cw -O -w " +
                                std::to_string(c.wpm) + " -f 700 -s " + std::to_string(c.rate) +
                                " -o " + base + " " + text_path + " > /dev/null 2>&1 && sox " +
                                base + "0000.ogg -b 16 -c 1 " + base + ".wav";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    audio::AudioReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(base + ".wav", 0, error)) << error;
    std::vector<float> audio;
    std::vector<float> block(4096);
    std::size_t n = 0;
    while ((n = reader.Read(block.data(), block.size())) > 0) {
      audio.insert(audio.end(), block.begin(), block.begin() + static_cast<long>(n));
    }
    EXPECT_EQ(Words(ReceiveCw(audio, 20, kPitch, reader.rate())), kText)
        << c.wpm << " wpm at " << c.rate << " Hz";
  }
}

}  // namespace
}  // namespace tono::modem
