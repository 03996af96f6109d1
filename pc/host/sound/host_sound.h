// The virtual PC's speaker on the host (sound_setting.h says which of these the user
// wants): the terminal's bell for each beep (bell_pacer.h), rung through a hook of the
// runner's, and the tones themselves on a sound card or in a WAV file (tone_player.h).
// It listens to the speaker on the program's thread and never waits there: the bell is
// a few bytes for the terminal, the tones a post into the player's queue.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pc/host/sound/bell_pacer.h"
#include "pc/host/sound/sound_setting.h"
#include "pc/host/sound/tone_player.h"
#include "pc/hw/speaker.h"
#include "pc/machine/machine.h"

namespace pc::host {

class HostSound : public ToneListener, public HostSource {
 public:
  // How long the start waits for a sound card to answer before the program goes on
  // without one (its tones then play once it answers).
  static constexpr int kSoundCardWaitMs = 500;

  using RingBell = std::function<void()>;
  // Starts what the setting asks for; lines for standard error (a WAV file the host
  // refuses, no sound card where audio was asked for) are added to notices.
  void Start(const SoundSetting& setting, RingBell ring, std::vector<std::string>& notices);
  // The speaker's last tone ends at now_us (a program that ended with it on), and the
  // tones are played out within a bounded wait.
  void Stop(uint64_t now_us);

  void ToneChanged(uint64_t at_us, uint32_t hz) override;
  void Pump(uint64_t now_us) override;
  uint64_t WakeLimitUs() const override;
  void BeforeSleep(uint64_t now_us) override { Pump(now_us); }

 private:
  void Ring(uint64_t now_us);

  bool bells_ = false;
  RingBell ring_;
  BellPacer pacer_;
  std::unique_ptr<TonePlayer> player_;
  uint32_t hz_ = 0;
  uint64_t last_now_us_ = 0;
};

}  // namespace pc::host
