#include "pc/host/sound/sound_card.h"

#ifdef DORV_HAVE_PORTAUDIO

#include <fcntl.h>
#include <portaudio.h>
#include <unistd.h>

#include <mutex>

namespace pc::host {
namespace {

// The audio library and its back ends (ALSA, JACK) report a missing device on standard
// error, which is the user's terminal: quiet while it looks.
class QuietStderr {
 public:
  QuietStderr() {
    saved_ = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

// Silence written ahead at each start, so that the thread's wake-ups never leave the
// device without samples.
constexpr int kPrefillSamples = TonePlayer::kRateHz / 20;

class SoundCard : public ToneOutput {
 public:
  explicit SoundCard(PaStream* stream) : stream_(stream) {}
  ~SoundCard() override {
    Pa_CloseStream(stream_);
    Pa_Terminate();
  }
  bool RealTime() const override { return true; }
  bool Begin() override {
    if (!running_) {
      if (Pa_StartStream(stream_) != paNoError) return false;
      running_ = true;
    }
    const std::vector<int16_t> silence(kPrefillSamples, 0);
    return Write(silence);
  }
  bool Write(const std::vector<int16_t>& samples) override {
    const PaError e =
        Pa_WriteStream(stream_, samples.data(), static_cast<unsigned long>(samples.size()));
    return e == paNoError || e == paOutputUnderflowed;
  }
  void Pause() override {
    if (!running_) return;
    Pa_StopStream(stream_);
    running_ = false;
  }

 private:
  PaStream* stream_;
  bool running_ = false;
};

}  // namespace

std::unique_ptr<ToneOutput> OpenSoundCard(std::string& why) {
  const QuietStderr quiet;
  if (Pa_Initialize() != paNoError) {
    why = "the audio library did not start";
    return nullptr;
  }
  PaStreamParameters out{};
  out.device = Pa_GetDefaultOutputDevice();
  if (out.device == paNoDevice) {
    Pa_Terminate();
    why = "no sound output device";
    return nullptr;
  }
  out.channelCount = 1;
  out.sampleFormat = paInt16;
  out.suggestedLatency = Pa_GetDeviceInfo(out.device)->defaultHighOutputLatency;
  PaStream* stream = nullptr;
  const PaError e = Pa_OpenStream(&stream, nullptr, &out, TonePlayer::kRateHz,
                                  paFramesPerBufferUnspecified, paClipOff, nullptr, nullptr);
  if (e != paNoError) {
    why = Pa_GetErrorText(e);
    Pa_Terminate();
    return nullptr;
  }
  return std::make_unique<SoundCard>(stream);
}

}  // namespace pc::host

#else

namespace pc::host {

std::unique_ptr<ToneOutput> OpenSoundCard(std::string& why) {
  why = "built without PortAudio";
  return nullptr;
}

}  // namespace pc::host

#endif
