#include "tono/audio/audio_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace tono::audio {
namespace {

class AudioFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/tono-audio-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
  }
  void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }
  std::string Path(const char* name) const { return dir_ + "/" + name; }
  void WriteBytes(const std::string& path, const std::string& bytes) const {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::string dir_;
};

std::string Le32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}

std::string Le16(uint16_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8)};
}

// A WAV header with the fields a test wants to get wrong.
std::string Header(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits,
                   uint32_t data_size, const std::string& extra_chunk = "") {
  std::string fmt = Le16(format) + Le16(channels) + Le32(rate) + Le32(rate * channels * bits / 8u) +
                    Le16(static_cast<uint16_t>(channels * bits / 8)) + Le16(bits);
  return "RIFF" + Le32(36 + data_size) + "WAVE" + extra_chunk + "fmt " + Le32(16) + fmt + "data" +
         Le32(data_size);
}

TEST_F(AudioFile, WhatIsWrittenReadsBackAtItsRate) {
  const std::string path = Path("a.wav");
  std::vector<float> samples(1000);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<float>(i % 200) / 100.0F - 1.0F;
  }
  {
    AudioWriter w;
    std::string error;
    ASSERT_TRUE(w.Open(path, 11025, false, error)) << error;
    ASSERT_TRUE(w.Write(samples.data(), 600));
    ASSERT_TRUE(w.Write(samples.data() + 600, 400));
  }
  AudioReader r;
  std::string error;
  ASSERT_TRUE(r.Open(path, 0, error)) << error;
  EXPECT_EQ(r.rate(), 11025u);
  std::vector<float> back(2000);
  std::size_t total = 0;
  while (const std::size_t n = r.Read(back.data() + total, 333)) total += n;
  ASSERT_EQ(total, samples.size());  // the header says how long it is
  for (std::size_t i = 0; i < total; ++i) EXPECT_NEAR(back[i], samples[i], 2.0 / 32767) << i;
  // And minimodem's reader (libsndfile) takes it: sox says the same.
  const std::string soxi = "soxi -s " + path + " 2>/dev/null";
  FILE* p = popen(soxi.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char line[64] = {};
  ASSERT_NE(std::fgets(line, sizeof line, p), nullptr);
  pclose(p);
  EXPECT_EQ(std::atoi(line), 1000);
}

TEST_F(AudioFile, StereoAndExtraChunksReadTheFirstChannel) {
  const std::string path = Path("s.wav");
  std::string data;
  for (int i = 0; i < 4; ++i) data += Le16(static_cast<uint16_t>(1000 * i)) + Le16(7);
  WriteBytes(path, Header(1, 2, 8000, 16, static_cast<uint32_t>(data.size()),
                          "LIST" + Le32(5) + "abcde" + std::string(1, '\0')) +
                       data);
  AudioReader r;
  std::string error;
  ASSERT_TRUE(r.Open(path, 0, error)) << error;
  float out[8];
  ASSERT_EQ(r.Read(out, 8), 4u);
  EXPECT_FLOAT_EQ(out[3], 3000.0F / 32768.0F);
}

TEST_F(AudioFile, AWrongHeaderIsRefusedWithItsReason) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"empty", "", "not a WAV file"},
      {"text", "hello, this is not audio at all", "not a WAV file"},
      {"float", Header(3, 1, 8000, 32, 0), "not 16-bit PCM"},
      {"8 bit", Header(1, 1, 8000, 8, 0), "not 16-bit PCM"},
      {"no channels", Header(1, 0, 8000, 16, 0), "0 channels"},
      {"rate 100", Header(1, 1, 100, 16, 0), "outside 8000..192000"},
      {"cut in the header", Header(1, 1, 8000, 16, 0).substr(0, 30), "without a data chunk"},
  };
  for (const Case& c : cases) {
    const std::string path = Path("bad.wav");
    WriteBytes(path, c.bytes);
    AudioReader r;
    std::string error;
    EXPECT_FALSE(r.Open(path, 0, error)) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
  }
  AudioReader missing;
  std::string error;
  EXPECT_FALSE(missing.Open(Path("none.wav"), 0, error));
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

TEST_F(AudioFile, RawSamplesAndALengthLeftOpen) {
  const std::string raw = Path("a.raw");
  WriteBytes(raw, Le16(0x4000) + Le16(0xC000) + Le16(0x7FFF));
  AudioReader r;
  std::string error;
  ASSERT_TRUE(r.Open(raw, 48000, error)) << error;
  float out[4];
  ASSERT_EQ(r.Read(out, 4), 3u);
  EXPECT_FLOAT_EQ(out[0], 0.5F);
  EXPECT_FLOAT_EQ(out[1], -0.5F);
  EXPECT_EQ(r.Read(out, 4), 0u);
  // A WAV from a pipe says 0xFFFFFFFF: read to the end.
  const std::string piped = Path("p.wav");
  WriteBytes(piped, Header(1, 1, 8000, 16, UINT32_MAX) + Le16(1) + Le16(2));
  AudioReader p;
  ASSERT_TRUE(p.Open(piped, 0, error)) << error;
  EXPECT_EQ(p.Read(out, 4), 2u);
  EXPECT_FALSE(AudioReader().Open(raw, 100, error));
}

TEST(Pcm16, ClipsAndDropsWhatIsNotANumber) {
  EXPECT_EQ(ToPcm16(2.0F), 32767);
  EXPECT_EQ(ToPcm16(-2.0F), -32767);
  EXPECT_EQ(ToPcm16(0.5F), 16384);
  EXPECT_EQ(ToPcm16(std::nanf("")), 0);
}

}  // namespace
}  // namespace tono::audio
