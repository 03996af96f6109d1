#include "pc/host/sound/host_sound.h"

#include "pc/host/sound/sound_card.h"
#include "pc/host/sound/wav_file.h"

namespace pc::host {
namespace {

class WavOutput : public ToneOutput {
 public:
  explicit WavOutput(std::unique_ptr<WavFile> file) : file_(std::move(file)) {}
  bool RealTime() const override { return false; }
  bool Write(const std::vector<int16_t>& samples) override { return file_->Write(samples); }
  void Pause() override { file_->Sync(); }

 private:
  std::unique_ptr<WavFile> file_;
};

}  // namespace

void HostSound::Start(const SoundSetting& setting, RingBell ring,
                      std::vector<std::string>& notices) {
  bells_ = setting.RingsBell() && ring != nullptr;
  ring_ = std::move(ring);
  if (setting.mode == SoundMode::kFile) {
    // Opened here, so that a refusal is said before the screen is taken.
    auto file = std::make_unique<WavFile>();
    std::string why;
    if (!file->Open(setting.wav_path, TonePlayer::kRateHz, why)) {
      notices.push_back("DORV_SOUND=file:" + setting.wav_path + ": " + why +
                        "; no sound is written");
      return;
    }
    auto output = std::make_shared<std::unique_ptr<WavFile>>(std::move(file));
    player_ = std::make_unique<TonePlayer>([output](std::string&) -> std::unique_ptr<ToneOutput> {
      return std::make_unique<WavOutput>(std::move(*output));
    });
    return;
  }
  if (!setting.PlaysTones()) return;
  player_ = std::make_unique<TonePlayer>(&OpenSoundCard);
  std::string why;
  if (!player_->WaitOpened(kSoundCardWaitMs, why) && setting.mode == SoundMode::kAudio) {
    notices.push_back("DORV_SOUND=audio: no sound card answers (" + why +
                      "); the terminal's bell only");
  }
}

void HostSound::Stop(uint64_t now_us) {
  if (hz_ != 0) ToneChanged(now_us, 0);
  if (player_ != nullptr) player_->Finish();
  player_.reset();
}

void HostSound::ToneChanged(uint64_t at_us, uint32_t hz) {
  hz_ = hz;
  last_now_us_ = at_us;
  if (player_ != nullptr) player_->Post(at_us, hz);
  pacer_.Tone(at_us, hz);
  Ring(at_us);
}

void HostSound::Ring(uint64_t now_us) {
  const int bells = pacer_.TakeBells(now_us);
  if (!bells_) return;
  // Bells that fell due together are one: a burst never rings more than one at a time.
  if (bells > 0) ring_();
}

void HostSound::Pump(uint64_t now_us) {
  last_now_us_ = now_us;
  Ring(now_us);
}

uint64_t HostSound::WakeLimitUs() const {
  const uint64_t due = pacer_.NextDueUs();
  if (due == BellPacer::kNotDue || !bells_) return kNever;
  return due > last_now_us_ ? due - last_now_us_ : 1;
}

}  // namespace pc::host
