// What the user asks of the speaker on the host:
//
//   DORV_SOUND   auto (the default): tones through the sound card when one answers, and
//                the terminal's bell; audio: the same, and a notice when no sound card
//                answers; bell: the terminal's bell only; off: nothing; file:PATH: the
//                speaker written into the WAV file PATH, and the terminal's bell
//   DORV_BELL    bel (the default): the terminal's audible bell; flash: its visible
//                bell (the audible one where it has none); off: no bell
//
// A value it does not know is an error: the program says so in one line and ends
// (ReadHostSettings reads them with the virtual PC's other settings).
#pragma once

#include <string>

namespace pc::host {

enum class SoundMode { kAuto, kAudio, kBell, kOff, kFile };
enum class BellKind { kAudible, kVisible, kOff };

struct SoundSetting {
  SoundMode mode = SoundMode::kAuto;
  std::string wav_path;  // for kFile
  BellKind bell = BellKind::kAudible;
  bool RingsBell() const { return mode != SoundMode::kOff && bell != BellKind::kOff; }
  bool PlaysTones() const { return mode == SoundMode::kAuto || mode == SoundMode::kAudio; }
};

}  // namespace pc::host
