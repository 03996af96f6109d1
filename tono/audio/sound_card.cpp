#include "tono/audio/sound_card.h"

#include <portaudio.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace tono::audio {
namespace {

// A buffer of 5 ms whatever the rate: 256 frames would be 32 ms at 8000 Hz, twice over
// in capture and playback, more than AMTOR ARQ's turn-around leaves a card.
constexpr double kBufferMs = 5;

unsigned long FramesPerBuffer(uint32_t rate) {
  return static_cast<unsigned long>(rate * kBufferMs / 1000);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// PortAudio counts its users: each Pa_Initialize has its Pa_Terminate.
struct PaSession {
  PaError error = Pa_Initialize();
  ~PaSession() {
    if (error == paNoError) Pa_Terminate();
  }
};

DeviceInfo InfoOf(int index) {
  const PaDeviceInfo* d = Pa_GetDeviceInfo(index);
  DeviceInfo info;
  info.index = index;
  if (d == nullptr) return info;
  info.name = d->name != nullptr ? d->name : "";
  const PaHostApiInfo* api = Pa_GetHostApiInfo(d->hostApi);
  info.host_api = api != nullptr && api->name != nullptr ? api->name : "";
  info.inputs = d->maxInputChannels;
  info.outputs = d->maxOutputChannels;
  info.default_rate = d->defaultSampleRate;
  return info;
}

int FindDevice(const std::string& name) {
  const int count = Pa_GetDeviceCount();
  if (name.empty() || name == "default") {
    return Pa_GetDefaultInputDevice() == paNoDevice ? Pa_GetDefaultOutputDevice()
                                                    : Pa_GetDefaultInputDevice();
  }
  char* end = nullptr;
  const long number = std::strtol(name.c_str(), &end, 10);
  if (end != name.c_str() && *end == '\0') return number >= 0 && number < count ? int(number) : -1;
  for (int i = 0; i < count; ++i) {
    if (InfoOf(i).name == name) return i;
  }
  const std::string wanted = Lower(name);
  for (int i = 0; i < count; ++i) {
    if (Lower(InfoOf(i).name).find(wanted) != std::string::npos) return i;
  }
  return -1;
}

}  // namespace

bool ListDevices(std::vector<DeviceInfo>& devices, std::string& error) {
  PaSession session;
  if (session.error != paNoError) {
    error = Pa_GetErrorText(session.error);
    return false;
  }
  const int count = Pa_GetDeviceCount();
  for (int i = 0; i < count; ++i) devices.push_back(InfoOf(i));
  return true;
}

SoundCard::~SoundCard() {
  if (stream_ != nullptr) {
    Pa_StopStream(stream_);
    Pa_CloseStream(stream_);
  }
  if (initialised_) Pa_Terminate();
}

bool SoundCard::Open(const std::string& name, uint32_t rate, std::string& error) {
  const PaError init = Pa_Initialize();
  if (init != paNoError) {
    error = std::string("audio: ") + Pa_GetErrorText(init);
    return false;
  }
  initialised_ = true;
  const int index = FindDevice(name);
  if (index < 0) {
    error = "audio: no device \"" + name + "\" (see --audio-list)";
    return false;
  }
  const DeviceInfo info = InfoOf(index);
  if (info.inputs < 1 || info.outputs < 1) {
    error = "audio: \"" + info.name + "\" cannot both capture and play";
    return false;
  }
  rate_ = rate != 0 ? rate : static_cast<uint32_t>(info.default_rate);
  const PaDeviceInfo* d = Pa_GetDeviceInfo(index);
  PaStreamParameters in{index, 1, paFloat32, d->defaultLowInputLatency, nullptr};
  PaStreamParameters out{index, 1, paFloat32, d->defaultLowOutputLatency, nullptr};
  const PaError opened = Pa_OpenStream(&stream_, &in, &out, rate_, FramesPerBuffer(rate_),
                                       paClipOff, nullptr, nullptr);
  if (opened != paNoError) {
    stream_ = nullptr;
    error = "audio: \"" + info.name + "\" at " + std::to_string(rate_) +
            " Hz: " + Pa_GetErrorText(opened);
    return false;
  }
  if (const PaStreamInfo* stream = Pa_GetStreamInfo(stream_); stream != nullptr) {
    input_latency_ms_ = stream->inputLatency * 1000;
    output_latency_ms_ = stream->outputLatency * 1000;
  }
  const PaError started = Pa_StartStream(stream_);
  if (started != paNoError) {
    error = std::string("audio: ") + Pa_GetErrorText(started);
    return false;
  }
  return true;
}

std::size_t SoundCard::ReadAvailable() const {
  const long n = Pa_GetStreamReadAvailable(stream_);
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

bool SoundCard::Read(float* out, std::size_t count, std::string& error) {
  const PaError e = Pa_ReadStream(stream_, out, count);
  // An overflow loses samples but the stream goes on.
  if (e == paNoError || e == paInputOverflowed) return true;
  error = std::string("audio: ") + Pa_GetErrorText(e);
  return false;
}

bool SoundCard::Write(const float* in, std::size_t count, std::string& error) {
  const PaError e = Pa_WriteStream(stream_, in, count);
  if (e == paNoError || e == paOutputUnderflowed) return true;
  error = std::string("audio: ") + Pa_GetErrorText(e);
  return false;
}

}  // namespace tono::audio
