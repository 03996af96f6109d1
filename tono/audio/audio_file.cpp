#include "tono/audio/audio_file.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace tono::audio {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr std::size_t kHeaderBytes = 44;

uint16_t Le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

bool WriteAll(int fd, const uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

int16_t ToPcm16(float sample) {
  if (!std::isfinite(sample)) return 0;
  const float scaled = std::round(std::clamp(sample, -1.0F, 1.0F) * 32767.0F);
  return static_cast<int16_t>(scaled);
}

AudioReader::~AudioReader() {
  if (own_fd_ && fd_ >= 0) close(fd_);
}

bool AudioReader::Open(const std::string& path, uint32_t raw_rate, std::string& error) {
  if (path == "-") {
    fd_ = STDIN_FILENO;
  } else {
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
      error = path + ": " + std::strerror(errno);
      return false;
    }
    own_fd_ = true;
  }
  if (raw_rate != 0) {
    if (raw_rate < kMinRate || raw_rate > kMaxRate) {
      error = "rate " + std::to_string(raw_rate) + " is outside 8000..192000";
      return false;
    }
    rate_ = raw_rate;
    return true;
  }
  if (!ReadHeader(error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

bool AudioReader::ReadFully(void* buffer, std::size_t size) {
  auto* p = static_cast<uint8_t*>(buffer);
  while (size > 0) {
    const ssize_t n = read(fd_, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool AudioReader::ReadHeader(std::string& error) {
  uint8_t riff[12];
  if (!ReadFully(riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 ||
      std::memcmp(riff + 8, "WAVE", 4) != 0) {
    error = "not a WAV file (no RIFF/WAVE header)";
    return false;
  }
  bool have_format = false;
  for (int chunks = 0; chunks < 64; ++chunks) {
    uint8_t head[8];
    if (!ReadFully(head, sizeof head)) break;
    const uint32_t size = Le32(head + 4);
    if (std::memcmp(head, "fmt ", 4) == 0) {
      if (size < 16 || size > 64) {
        error = "WAV format chunk of " + std::to_string(size) + " bytes";
        return false;
      }
      uint8_t fmt[64];
      if (!ReadFully(fmt, size + (size & 1))) break;
      uint16_t format = Le16(fmt);
      if (format == kFormatExtensible && size >= 26) format = Le16(fmt + 24);
      channels_ = Le16(fmt + 2);
      rate_ = Le32(fmt + 4);
      const uint16_t bits = Le16(fmt + 14);
      if (format != kFormatPcm || bits != 16) {
        error = "WAV audio is not 16-bit PCM (format " + std::to_string(format) + ", " +
                std::to_string(bits) + " bits)";
        return false;
      }
      if (channels_ == 0 || channels_ > 16) {
        error = "WAV with " + std::to_string(channels_) + " channels";
        return false;
      }
      if (rate_ < kMinRate || rate_ > kMaxRate) {
        error = "WAV rate " + std::to_string(rate_) + " is outside 8000..192000";
        return false;
      }
      have_format = true;
      continue;
    }
    if (std::memcmp(head, "data", 4) == 0) {
      if (!have_format) {
        error = "WAV data before its format";
        return false;
      }
      // A writer on a pipe cannot know the length: 0 or all ones mean "to the end".
      data_left_ = size == 0 || size == UINT32_MAX ? UINT64_MAX : size;
      return true;
    }
    // Another chunk (LIST, fact...): skipped.
    uint8_t skip[256];
    uint64_t left = size + (size & 1u);
    while (left > 0) {
      const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(left, sizeof skip));
      if (!ReadFully(skip, n)) {
        error = "WAV file ends inside a chunk";
        return false;
      }
      left -= n;
    }
  }
  error = "WAV file without a data chunk";
  return false;
}

bool AudioReader::Ready() const {
  if (ended_) return true;
  pollfd pfd{fd_, POLLIN, 0};
  return poll(&pfd, 1, 0) > 0;
}

std::size_t AudioReader::Read(float* out, std::size_t count) {
  if (ended_ || count == 0) return 0;
  const std::size_t frame = 2u * channels_;
  std::vector<uint8_t> bytes(carry_);
  const std::size_t want = std::min<uint64_t>(count * frame, data_left_);
  const std::size_t have = bytes.size();
  if (want > have) {
    bytes.resize(want);
    ssize_t n = 0;
    do {
      n = read(fd_, bytes.data() + have, want - have);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
      ended_ = true;
      return 0;
    }
    bytes.resize(have + static_cast<std::size_t>(n));
  }
  const std::size_t frames = bytes.size() / frame;
  for (std::size_t i = 0; i < frames; ++i) {
    const auto v = static_cast<int16_t>(Le16(&bytes[i * frame]));
    out[i] = static_cast<float>(v) / 32768.0F;
  }
  const std::size_t used = frames * frame;
  if (data_left_ != UINT64_MAX) data_left_ -= used;
  carry_.assign(bytes.begin() + static_cast<std::ptrdiff_t>(used), bytes.end());
  if (data_left_ < frame) ended_ = true;
  return frames;
}

AudioWriter::~AudioWriter() {
  if (own_fd_ && fd_ >= 0) close(fd_);
}

bool AudioWriter::Open(const std::string& path, uint32_t rate, bool raw, std::string& error) {
  raw_ = raw;
  if (path == "-") {
    fd_ = STDOUT_FILENO;
  } else {
    fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) {
      error = path + ": " + std::strerror(errno);
      return false;
    }
    own_fd_ = true;
  }
  seekable_ = lseek(fd_, 0, SEEK_CUR) == 0;
  if (raw_) return true;
  uint8_t h[kHeaderBytes];
  std::memcpy(h, "RIFF", 4);
  Put32(h + 4, seekable_ ? 36 : UINT32_MAX);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  Put16(h + 20, kFormatPcm);
  Put16(h + 22, 1);
  Put32(h + 24, rate);
  Put32(h + 28, rate * 2);
  Put16(h + 32, 2);
  Put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, seekable_ ? 0 : UINT32_MAX);
  if (!WriteAll(fd_, h, sizeof h)) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool AudioWriter::Write(const float* samples, std::size_t count) {
  std::vector<uint8_t> bytes(count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    Put16(&bytes[2 * i], static_cast<uint16_t>(ToPcm16(samples[i])));
  }
  if (!WriteAll(fd_, bytes.data(), bytes.size())) return false;
  data_bytes_ += bytes.size();
  if (!raw_ && seekable_) UpdateSizes();
  return true;
}

void AudioWriter::UpdateSizes() {
  const uint32_t data = static_cast<uint32_t>(std::min<uint64_t>(data_bytes_, UINT32_MAX - 36));
  uint8_t size[4];
  Put32(size, data + 36);
  (void)!pwrite(fd_, size, 4, 4);
  Put32(size, data);
  (void)!pwrite(fd_, size, 4, 40);
}

}  // namespace tono::audio
