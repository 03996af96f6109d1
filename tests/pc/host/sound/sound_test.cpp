#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <semaphore>
#include <string>
#include <vector>

#include "pc/host/sound/bell_pacer.h"
#include "pc/host/sound/host_sound.h"
#include "pc/host/sound/tone_player.h"
#include "pc/host/sound/tone_track.h"
#include "pc/host/sound/wav_file.h"
#include "tests/pc/host/sound/wav_tones.h"

namespace pc::host {
namespace {

struct Step {
  uint64_t at_ms;
  uint32_t hz;
};

std::vector<Step> ErrorBeepAt(uint64_t ms) {
  return {{ms, 1000}, {ms + 75, 500}, {ms + 150, 0}};
}

// The alarm's tones last about 100 ms: each is a pump of four 25 ms pauses.
std::vector<Step> Alarm(uint64_t ms, uint64_t tone_ms = 100) {
  std::vector<Step> steps;
  for (int i = 0; i < 20; ++i) {
    steps.push_back({ms, 901});
    steps.push_back({ms + tone_ms, 750});
    steps.push_back({ms + 2 * tone_ms, 0});
    ms += 2 * tone_ms;
  }
  return steps;
}

std::vector<Step> Ticks() {
  std::vector<Step> steps;
  for (uint64_t i = 0; i < 8; ++i) {
    steps.push_back({i * 160, 100});
    steps.push_back({i * 160 + 10, 0});
  }
  return steps;
}

std::vector<Step> Join(std::vector<std::vector<Step>> parts) {
  std::vector<Step> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The times the bells ring, for changes played in order and looked at every ms.
std::vector<uint64_t> BellTimes(const std::vector<Step>& steps, uint64_t end_ms) {
  BellPacer pacer;
  std::vector<uint64_t> rung;
  size_t next = 0;
  for (uint64_t ms = 0; ms <= end_ms; ++ms) {
    for (; next < steps.size() && steps[next].at_ms <= ms; ++next) {
      pacer.Tone(steps[next].at_ms * 1000, steps[next].hz);
    }
    for (int n = pacer.TakeBells(ms * 1000); n > 0; --n) rung.push_back(ms);
  }
  return rung;
}

TEST(BellPacer, OneBellPerBeepNoneForClicksAndAFewASecond) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    uint64_t end_ms;
    std::vector<uint64_t> bells_ms;
  };
  const Case cases[] = {
      {"the error beep's two tones are one beep", ErrorBeepAt(0), 1000, {20}},
      {"a short beep", {{0, 750}, {75, 0}}, 1000, {20}},
      {"the sign-on's ticks are clicks", Ticks(), 2000, {}},
      {"the alarm rings on while it sounds",
       Alarm(0),
       5000,
       {20, 520, 1020, 1520, 2020, 2520, 3020, 3520}},
      {"two beeps apart are two bells", Join({ErrorBeepAt(0), ErrorBeepAt(400)}), 1000, {20, 420}},
      {"a burst: no two bells within a quarter second, the last beep rung late",
       Join({ErrorBeepAt(0), ErrorBeepAt(170), ErrorBeepAt(340), ErrorBeepAt(510),
             ErrorBeepAt(680)}),
       2000,
       {20, 270, 520, 770}},
      {"a tone left on", {{0, 440}}, 1200, {20, 520, 1020}},
      {"a beep just after the alarm's last bell is held back, not lost",
       Join({Alarm(0, 103), ErrorBeepAt(4160)}),
       5000,
       {20, 520, 1020, 1520, 2020, 2520, 3020, 3520, 4020, 4270}},
      {"a pause shorter than the join gap keeps one beep",
       {{0, 800}, {15, 0}, {20, 800}, {60, 0}},
       1000,
       {20}},
  };
  for (const Case& c : cases) EXPECT_EQ(BellTimes(c.steps, c.end_ms), c.bells_ms) << c.what;
}

TEST(BellPacer, SaysWhenTheNextBellIsDue) {
  BellPacer pacer;
  EXPECT_EQ(pacer.NextDueUs(), BellPacer::kNotDue);
  pacer.Tone(1'000'000, 1000);
  EXPECT_EQ(pacer.NextDueUs(), 1'000'000 + BellPacer::kClickUs);
  EXPECT_EQ(pacer.TakeBells(1'019'999), 0);
  EXPECT_EQ(pacer.TakeBells(1'020'000), 1);
  EXPECT_EQ(pacer.NextDueUs(), 1'020'000 + BellPacer::kRepeatUs);
  pacer.Tone(1'100'000, 0);
  EXPECT_EQ(pacer.NextDueUs(), BellPacer::kNotDue);
}

class TempDir : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("dorv-sound-" + std::to_string(::getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  std::filesystem::path dir_;
};

using WavTest = TempDir;

void ExpectTone(const wav_tones::Tone& t, double hz, double length_ms, const char* what) {
  EXPECT_NEAR(t.hz, hz, hz * 0.01) << what;
  EXPECT_NEAR(t.length_ms, length_ms, 2.0) << what;
}

TEST_F(WavTest, TonesKeepTheirFrequencyAndLength) {
  WavFile file;
  std::string why;
  ASSERT_TRUE(file.Open(Path("beeps.wav"), TonePlayer::kRateHz, why)) << why;
  ToneTrack track(TonePlayer::kRateHz);
  track.Begin(5'000'000);
  std::vector<int16_t> samples;
  for (const Step& s : Join({ErrorBeepAt(5000), Alarm(5400)})) {
    track.RenderTo(s.at_ms * 1000, samples);
    track.Set(s.hz);
  }
  ASSERT_TRUE(file.Write(samples));
  file.Close();

  const wav_tones::Wav wav = wav_tones::Read(Path("beeps.wav"));
  EXPECT_EQ(wav.rate_hz, TonePlayer::kRateHz);
  EXPECT_EQ(wav.channels, 1);
  EXPECT_EQ(wav.bits, 16);
  EXPECT_EQ(wav.data_bytes, samples.size() * 2);
  const auto tones = wav_tones::Tones(wav);
  ASSERT_EQ(tones.size(), 42u);
  ExpectTone(tones[0], 1000, 75, "the error beep's first tone");
  ExpectTone(tones[1], 500, 75, "its second");
  EXPECT_NEAR(tones[2].start_ms, 400, 1);
  for (size_t i = 2; i < tones.size(); i += 2) {
    ExpectTone(tones[i], 901, 100, "the alarm's high tone");
    ExpectTone(tones[i + 1], 750, 100, "its low tone");
  }
}

using TonePlayerTest = TempDir;

std::unique_ptr<TonePlayer> FilePlayer(const std::string& path) {
  return std::make_unique<TonePlayer>([path](std::string& why) -> std::unique_ptr<ToneOutput> {
    class Output : public ToneOutput {
     public:
      bool RealTime() const override { return false; }
      bool Write(const std::vector<int16_t>& s) override { return file.Write(s); }
      void Pause() override { file.Sync(); }
      WavFile file;
    };
    auto out = std::make_unique<Output>();
    if (!out->file.Open(path, TonePlayer::kRateHz, why)) return nullptr;
    return out;
  });
}

TEST_F(TonePlayerTest, AFileGetsEveryToneAndLongSilencesShortened) {
  auto player = FilePlayer(Path("p.wav"));
  std::string why;
  ASSERT_TRUE(player->WaitOpened(5000, why)) << why;
  player->Post(1'000'000, 1000);
  player->Post(1'075'000, 0);
  // An hour later.
  player->Post(3'601'000'000, 500);
  player->Post(3'601'075'000, 0);
  player->Finish(5000);
  const auto wav = wav_tones::Read(Path("p.wav"));
  const auto tones = wav_tones::Tones(wav);
  ASSERT_EQ(tones.size(), 2u);
  ExpectTone(tones[0], 1000, 75, "before");
  ExpectTone(tones[1], 500, 75, "after the hour");
  EXPECT_NEAR(tones[1].start_ms - tones[0].start_ms, 75 + TonePlayer::kLongestSilenceUs / 1000, 1);
}

TEST_F(TonePlayerTest, AnOutputThatCannotOpenDropsEverythingWithoutWaiting) {
  auto player = FilePlayer(Path("no/such/dir/p.wav"));
  std::string why;
  EXPECT_FALSE(player->WaitOpened(5000, why));
  EXPECT_FALSE(why.empty());
  for (uint64_t i = 0; i < 5000; ++i) player->Post(i * 1000, static_cast<uint32_t>(i % 2 * 800));
  player->Finish(5000);
}

// A sound card stand-in: the samples it was given, and a write that can be held up as a
// hung sound server holds it.
struct CardLog {
  std::mutex mutex;
  std::vector<int16_t> samples;
  int begins = 0, pauses = 0;
  std::binary_semaphore hang{0};
  std::binary_semaphore hung{0};  // a write has begun to hang
  std::atomic<bool> hangs{false};
  std::counting_semaphore<> wrote{0};
};

class FakeCard : public ToneOutput {
 public:
  explicit FakeCard(std::shared_ptr<CardLog> log) : log_(std::move(log)) {}
  bool RealTime() const override { return true; }
  bool Begin() override {
    const std::lock_guard lock(log_->mutex);
    ++log_->begins;
    return true;
  }
  bool Write(const std::vector<int16_t>& s) override {
    if (log_->hangs) {
      log_->hung.release();
      log_->hang.acquire();
    }
    {
      const std::lock_guard lock(log_->mutex);
      log_->samples.insert(log_->samples.end(), s.begin(), s.end());
    }
    log_->wrote.release();
    return true;
  }
  void Pause() override {
    const std::lock_guard lock(log_->mutex);
    ++log_->pauses;
  }

 private:
  std::shared_ptr<CardLog> log_;
};

uint64_t SteadyUs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

TEST(TonePlayerRealTime, TonesKeepTheirLengthsOnTheCard) {
  auto log = std::make_shared<CardLog>();
  TonePlayer player([log](std::string&) { return std::make_unique<FakeCard>(log); });
  std::string why;
  ASSERT_TRUE(player.WaitOpened(5000, why));
  const uint64_t t0 = SteadyUs();
  for (const Step& s : ErrorBeepAt(0)) player.Post(t0 + s.at_ms * 1000, s.hz);
  // Until the card has the whole beep and some silence after it.
  const size_t wanted = TonePlayer::kRateHz * 200 / 1000;
  for (;;) {
    ASSERT_TRUE(log->wrote.try_acquire_for(std::chrono::seconds(5))) << "the card got nothing";
    const std::lock_guard lock(log->mutex);
    if (log->samples.size() >= wanted) break;
  }
  player.Finish();
  wav_tones::Wav wav;
  wav.rate_hz = TonePlayer::kRateHz;
  {
    const std::lock_guard lock(log->mutex);
    wav.samples = log->samples;
    EXPECT_EQ(log->begins, 1);
  }
  const auto tones = wav_tones::Tones(wav);
  ASSERT_EQ(tones.size(), 2u);
  ExpectTone(tones[0], 1000, 75, "the error beep's first tone");
  ExpectTone(tones[1], 500, 75, "its second");
}

TEST(TonePlayerRealTime, AHungCardNeverHoldsUpThePoster) {
  auto log = std::make_shared<CardLog>();
  log->hangs = true;
  auto player =
      std::make_unique<TonePlayer>([log](std::string&) { return std::make_unique<FakeCard>(log); });
  std::string why;
  ASSERT_TRUE(player->WaitOpened(5000, why));
  player->Post(SteadyUs(), 1000);
  ASSERT_TRUE(log->hung.try_acquire_for(std::chrono::seconds(5))) << "nothing was played";
  // Far more changes than the queue holds, while the card takes nothing: a post that
  // waited for room would never return.
  const uint64_t t0 = SteadyUs();
  for (uint64_t i = 0; i < 10'000; ++i) {
    player->Post(t0 + i * 100, static_cast<uint32_t>(i % 2 * 1000));
  }
  const auto before = std::chrono::steady_clock::now();
  player->Finish(50);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2))
      << "the wait for a hung card is bounded";
  player.reset();
  log->hangs = false;
  log->hang.release();  // the thread left behind ends on its own
}

using HostSoundTest = TempDir;

TEST_F(HostSoundTest, BellsThroughTheHookAndAToneLeftOnEndsAtStop) {
  HostSound sound;
  int bells = 0;
  std::vector<std::string> notices;
  sound.Start(
      {SoundMode::kFile, Path("s.wav"), BellKind::kAudible}, [&] { ++bells; }, notices);
  EXPECT_TRUE(notices.empty());
  for (const Step& s : ErrorBeepAt(100)) sound.ToneChanged(s.at_ms * 1000, s.hz);
  sound.ToneChanged(1'000'000, 750);  // and left on by the program
  sound.Pump(1'040'000);
  sound.Stop(1'300'000);
  EXPECT_EQ(bells, 2);
  const auto tones = wav_tones::Tones(wav_tones::Read(Path("s.wav")));
  ASSERT_EQ(tones.size(), 3u);
  ExpectTone(tones[2], 750, 300, "the tone left on ends when the program does");
}

TEST_F(HostSoundTest, ARefusedFileIsOneNoticeAndTheBellStays) {
  const struct {
    SoundSetting setting;
    size_t notices;
    int bells;
  } cases[] = {
      {{SoundMode::kFile, "/proc/dorv-no-such/s.wav", BellKind::kAudible}, 1, 1},
      {{SoundMode::kOff, "", BellKind::kAudible}, 0, 0},
      {{SoundMode::kBell, "", BellKind::kOff}, 0, 0},
      {{SoundMode::kBell, "", BellKind::kVisible}, 0, 1},
  };
  for (const auto& c : cases) {
    HostSound sound;
    int bells = 0;
    std::vector<std::string> notices;
    sound.Start(
        c.setting, [&] { ++bells; }, notices);
    ASSERT_EQ(notices.size(), c.notices);
    if (c.notices > 0) {
      EXPECT_NE(notices[0].find("DORV_SOUND=file:/proc/dorv-no-such/s.wav: "), std::string::npos)
          << notices[0];
    }
    for (const Step& s : ErrorBeepAt(0)) sound.ToneChanged(s.at_ms * 1000, s.hz);
    sound.Stop(500'000);
    EXPECT_EQ(bells, c.bells) << c.setting.wav_path;
  }
}

}  // namespace
}  // namespace pc::host
