// Audio from and to files and pipes: WAV (16-bit PCM, any channel count, the first
// channel read) or raw signed 16-bit little-endian mono at a rate given. "-" is standard
// input or output. A WAV written to a file carries its true length after every write,
// so that a file cut off by a stop still reads; one written to a pipe says "unknown".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tono::audio {

inline constexpr uint32_t kMinRate = 8000;
inline constexpr uint32_t kMaxRate = 192000;

class AudioReader {
 public:
  AudioReader() = default;
  AudioReader(const AudioReader&) = delete;
  AudioReader& operator=(const AudioReader&) = delete;
  ~AudioReader();

  // raw_rate 0: a WAV file, its header checked; else raw samples at raw_rate. false and
  // the reason in error when it cannot be read.
  bool Open(const std::string& path, uint32_t raw_rate, std::string& error);
  uint32_t rate() const { return rate_; }
  // Up to count samples in [-1, 1); 0 at the end of the audio.
  std::size_t Read(float* out, std::size_t count);
  // Whether Read would block (a pipe with nothing yet); files never do.
  bool Ready() const;
  bool ended() const { return ended_; }
  int fd() const { return fd_; }

 private:
  bool ReadHeader(std::string& error);
  bool ReadFully(void* buffer, std::size_t size);

  int fd_ = -1;
  bool own_fd_ = false;
  uint32_t rate_ = 0;
  uint16_t channels_ = 1;
  uint64_t data_left_ = UINT64_MAX;  // bytes of the data chunk still to come
  bool ended_ = false;
  std::vector<uint8_t> carry_;  // a frame split between two reads
};

class AudioWriter {
 public:
  AudioWriter() = default;
  AudioWriter(const AudioWriter&) = delete;
  AudioWriter& operator=(const AudioWriter&) = delete;
  ~AudioWriter();

  bool Open(const std::string& path, uint32_t rate, bool raw, std::string& error);
  // false when the file or pipe refuses the samples (disk full, reader gone).
  bool Write(const float* samples, std::size_t count);

 private:
  void UpdateSizes();

  int fd_ = -1;
  bool own_fd_ = false;
  bool raw_ = false;
  bool seekable_ = false;
  uint64_t data_bytes_ = 0;
};

// Samples in [-1, 1] to 16-bit, clipped.
int16_t ToPcm16(float sample);

}  // namespace tono::audio
