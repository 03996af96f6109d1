// tono-sim's radio side: the modem between the unit and a sound card or audio files,
// and the transmitter's PTT. The unit's clock is the host's; each Pump moves the audio
// up to it: what the receiver has captured is demodulated, and the transmitter's audio
// for the same span is written out. PTT follows the modulator: on with its lead-in
// silence, off after its tail (and after the card's output latency).
//
//   --audio DEVICE       capture and playback on one sound card, at its rate
//   --audio-in FILE|-    the receiver's audio from a file (then silence) or a pipe
//   --audio-out FILE|-   the transmitter's audio to a file or a pipe
//   --audio-rate N       the card's rate, or the rate of raw audio
//   --audio-raw          files and pipes are raw signed 16-bit mono, not WAV
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tono/audio/audio_file.h"
#include "tono/audio/sound_card.h"
#include "tono/modem/modem_air.h"
#include "tono/ptt/ptt.h"

namespace tono::radio {

struct RadioOptions {
  std::string device;
  std::string in_path;
  std::string out_path;
  uint32_t rate = 0;
  bool raw = false;
  std::string ptt = "none";
  uint8_t ascii_bits = 7;
  bool Active() const { return !device.empty() || !in_path.empty() || !out_path.empty(); }
};

class Radio {
 public:
  static constexpr uint32_t kDefaultRate = 8000;
  // The longest the audio waits for a Pump, and the span the modem hears and keys at once.
  static constexpr uint64_t kStepUs = 10'000;
  static constexpr uint64_t kReopenUs = 2'000'000;

  // Opens the audio and the PTT; false and the reason when either cannot be used.
  bool Open(const RadioOptions& options, std::string& error);
  Air& air() { return *air_; }
  uint32_t rate() const { return rate_; }
  // The sound card, or null when the audio is files or pipes.
  const audio::SoundCard* card() const { return card_.get(); }

  // Moves the audio up to now_us; false and the reason when the audio or the PTT
  // failed (the radio goes on: a lost card is reopened, a PTT retried).
  bool Pump(uint64_t now_us, std::string& error);
  bool ptt_on() const { return ptt_on_; }

 private:
  bool PumpCard(uint64_t now_us, std::string& error);
  bool PumpFiles(uint64_t now_us, std::string& error);
  void Move(const float* in, float* out, std::size_t count);
  bool DrivePtt(uint64_t now_us, std::string& error);

  RadioOptions options_;
  uint32_t rate_ = kDefaultRate;
  std::unique_ptr<modem::ModemAir> air_;
  std::unique_ptr<audio::SoundCard> card_;
  uint64_t reopen_at_us_ = 0;
  audio::AudioReader reader_;
  audio::AudioWriter writer_;
  bool reading_ = false;
  bool writing_ = false;
  bool pipe_in_ = false;
  uint64_t samples_ = 0;  // samples moved since the start
  std::unique_ptr<ptt::Ptt> ptt_;
  bool ptt_on_ = false;
  uint64_t ptt_off_at_us_ = UINT64_MAX;
};

}  // namespace tono::radio
