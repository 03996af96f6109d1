// A sound card through PortAudio, the one audio library of the package: it reaches
// ALSA devices and, through their ALSA plugins, PipeWire and PulseAudio ("pipewire",
// "pulse", "default"). One device for capture and playback, mono, 32-bit float, at the
// rate asked or the device's own, in blocking reads and writes: the card's clock is the
// unit's clock. A device that fails or vanishes makes Read or Write return false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tono::audio {

struct DeviceInfo {
  int index = 0;
  std::string name;
  std::string host_api;
  int inputs = 0;
  int outputs = 0;
  double default_rate = 0;
};

// The devices PortAudio finds; false and the reason when it cannot start.
bool ListDevices(std::vector<DeviceInfo>& devices, std::string& error);

class SoundCard {
 public:
  SoundCard() = default;
  SoundCard(const SoundCard&) = delete;
  SoundCard& operator=(const SoundCard&) = delete;
  ~SoundCard();

  // name: a device's number or name as listed, a part of its name, or "default".
  bool Open(const std::string& name, uint32_t rate, std::string& error);
  uint32_t rate() const { return rate_; }
  // The latencies the opened stream reports, capture and playback, in milliseconds.
  double input_latency_ms() const { return input_latency_ms_; }
  double output_latency_ms() const { return output_latency_ms_; }
  // Samples that can be read now without waiting.
  std::size_t ReadAvailable() const;
  bool Read(float* out, std::size_t count, std::string& error);
  bool Write(const float* in, std::size_t count, std::string& error);

 private:
  void* stream_ = nullptr;
  bool initialised_ = false;
  uint32_t rate_ = 0;
  double input_latency_ms_ = 0;
  double output_latency_ms_ = 0;
};

}  // namespace tono::audio
