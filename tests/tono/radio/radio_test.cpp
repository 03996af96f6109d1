// tono-sim's radio on audio files and pipes: what it hears and keys depends on the
// samples alone, not on how the host clock hands them over (a busy machine pumps late
// and in large spans), and a live pipe gives the pace sample for sample.
#include "tono/radio/radio.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tono/audio/audio_file.h"
#include "tono/modem/modem_air.h"

namespace tono::radio {
namespace {

constexpr uint32_t kRate = 8000;

class RadioFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/tono-radio-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
  }
  void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }
  std::string Path(const char* name) const { return dir_ + "/" + name; }
  std::string dir_;
};

AirSettings ArqSettings(const std::string& own_code) {
  AirSettings s;
  s.code = AirCode::kAmtor;
  s.speed_auto = false;
  s.own_arq = own_code;
  return s;
}

// seconds of a station calling WXYZ by ARQ that never hears an answer, as a WAV file.
void WriteCall(const std::string& path, double seconds) {
  modem::ModemAir caller(kRate, kRate);
  caller.Tune(ArqSettings("DLAB"));
  caller.ArqCall("WXYZ");
  audio::AudioWriter writer;
  std::string error;
  ASSERT_TRUE(writer.Open(path, kRate, false, error)) << error;
  std::vector<float> silence(80, 0);
  std::vector<float> out(80);
  for (double ms = 0; ms < seconds * 1000; ms += 10) {
    caller.Receive(silence.data(), silence.size());
    caller.Render(out.data(), out.size());
    ASSERT_TRUE(writer.Write(out.data(), out.size()));
  }
}

// Where each keyed turn in a WAV file begins: its first sound after 100 ms of silence.
std::vector<std::size_t> TurnStarts(const std::string& path) {
  audio::AudioReader reader;
  std::string error;
  EXPECT_TRUE(reader.Open(path, 0, error)) << error;
  std::vector<std::size_t> starts;
  std::size_t at = 0;
  std::size_t quiet = kRate;
  float s = 0;
  while (reader.Read(&s, 1) == 1) {
    if (s != 0 && quiet >= kRate / 10) starts.push_back(at);
    quiet = s == 0 ? quiet + 1 : 0;
    ++at;
  }
  return starts;
}

// The called station's answers, with the radio pumped every step_us of host time.
std::vector<std::size_t> Answers(const std::string& call, const std::string& out, uint64_t step_us,
                                 uint64_t until_us) {
  Radio radio;
  RadioOptions options;
  options.in_path = call;
  options.out_path = out;
  std::string error;
  EXPECT_TRUE(radio.Open(options, error)) << error;
  radio.air().Tune(ArqSettings("WXYZ"));
  for (uint64_t now = step_us; now <= until_us; now += step_us) {
    EXPECT_TRUE(radio.Pump(now, error)) << error;
  }
  return TurnStarts(out);
}

TEST_F(RadioFiles, ArqTurnsKeepTheirSamplesHoweverLateThePumpComes) {
  WriteCall(Path("call.wav"), 8);
  const std::vector<std::size_t> steady =
      Answers(Path("call.wav"), Path("steady.wav"), Radio::kStepUs, 8'000'000);
  // A machine so busy the radio runs once every 2 s: more than four cycles at once.
  const std::vector<std::size_t> late =
      Answers(Path("call.wav"), Path("late.wav"), 2'000'000, 8'000'000);
  ASSERT_GE(steady.size(), 10U);
  for (std::size_t i = 1; i < steady.size(); ++i) {
    EXPECT_NEAR(static_cast<double>(steady[i] - steady[i - 1]) * 1000 / kRate, 450, 5)
        << "answer " << i;
  }
  EXPECT_EQ(late, steady);
}

TEST_F(RadioFiles, ALivePipeGivesThePaceSampleForSample) {
  const std::string fifo = Path("in.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Held open for writing first, so the radio's open does not wait for a writer.
  const int writer = open(fifo.c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  Radio radio;
  RadioOptions options;
  options.in_path = fifo;
  options.out_path = Path("out.raw");
  options.raw = true;
  options.rate = kRate;
  std::string error;
  ASSERT_TRUE(radio.Open(options, error)) << error;
  const auto written = [&] {
    struct stat st {};
    return stat(options.out_path.c_str(), &st) == 0 ? st.st_size : -1;
  };
  // Half a sample in the pipe: nothing to hear yet, so nothing goes out.
  const std::vector<uint8_t> samples(200, 0);
  ASSERT_EQ(write(writer, samples.data(), 1), 1);
  ASSERT_TRUE(radio.Pump(1'000'000, error)) << error;
  EXPECT_EQ(written(), 0);
  ASSERT_EQ(write(writer, samples.data() + 1, samples.size() - 1),
            static_cast<ssize_t>(samples.size() - 1));
  ASSERT_TRUE(radio.Pump(2'000'000, error)) << error;
  EXPECT_EQ(written(), static_cast<off_t>(samples.size()));
  close(writer);
}

}  // namespace
}  // namespace tono::radio
