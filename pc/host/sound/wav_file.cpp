#include "pc/host/sound/wav_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pc::host {
namespace {

constexpr size_t kHeaderBytes = 44;
constexpr off_t kRiffSizeAt = 4, kDataSizeAt = 40;
constexpr uint16_t kPcm = 1, kMono = 1, kBitsPerSample = 16;
// What a chunk size can say; a longer file keeps saying this much.
constexpr uint64_t kMaxChunkBytes = 0xFFFFFFFFu - kHeaderBytes;

void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, static_cast<uint16_t>(v));
  Put16(p + 2, static_cast<uint16_t>(v >> 16));
}

bool WriteAll(int fd, const void* data, size_t n) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

}  // namespace

WavFile::~WavFile() {
  Close();
}

bool WavFile::Open(const std::string& path, int rate_hz, std::string& why) {
  Close();
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    why = std::strerror(errno);
    return false;
  }
  uint8_t h[kHeaderBytes] = {};
  std::memcpy(h, "RIFF", 4);
  Put32(h + 4, kHeaderBytes - 8);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  Put16(h + 20, kPcm);
  Put16(h + 22, kMono);
  Put32(h + 24, static_cast<uint32_t>(rate_hz));
  Put32(h + 28, static_cast<uint32_t>(rate_hz) * kBitsPerSample / 8);
  Put16(h + 32, kBitsPerSample / 8);
  Put16(h + 34, kBitsPerSample);
  std::memcpy(h + 36, "data", 4);
  if (!WriteAll(fd_, h, sizeof h)) {
    why = std::strerror(errno);
    Close();
    return false;
  }
  failed_ = false;
  data_bytes_ = 0;
  return true;
}

bool WavFile::Write(const std::vector<int16_t>& samples) {
  if (fd_ < 0 || failed_) return false;
  std::vector<uint8_t> bytes(samples.size() * 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    Put16(&bytes[i * 2], static_cast<uint16_t>(samples[i]));
  }
  if (!WriteAll(fd_, bytes.data(), bytes.size())) {
    failed_ = true;
    return false;
  }
  data_bytes_ += bytes.size();
  return true;
}

void WavFile::Sync() {
  if (fd_ < 0) return;
  const auto data =
      static_cast<uint32_t>(data_bytes_ < kMaxChunkBytes ? data_bytes_ : kMaxChunkBytes);
  uint8_t size[4];
  Put32(size, data + kHeaderBytes - 8);
  (void)::pwrite(fd_, size, 4, kRiffSizeAt);
  Put32(size, data);
  (void)::pwrite(fd_, size, 4, kDataSizeAt);
}

void WavFile::Close() {
  if (fd_ < 0) return;
  Sync();
  ::close(fd_);
  fd_ = -1;
}

}  // namespace pc::host
