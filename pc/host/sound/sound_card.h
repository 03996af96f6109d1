// The sound card's default output through PortAudio (which speaks to PipeWire,
// PulseAudio, JACK and ALSA), for the tone player: 16-bit mono at the player's rate.
// Without PortAudio in the build there is no sound card.
#pragma once

#include <memory>
#include <string>

#include "pc/host/sound/tone_player.h"

namespace pc::host {

// Asks the audio library for the default output device and opens it (which a sound
// server that hangs may never answer: call it off the program's thread). nullptr with
// why set when none answers. Whatever the audio library says on standard error meanwhile
// is not shown.
std::unique_ptr<ToneOutput> OpenSoundCard(std::string& why);

}  // namespace pc::host
