// A WAV file of 16-bit mono samples, written as they come. The header's sizes are
// brought up to date by Sync, so a file cut short (the program killed) still plays up to
// the last Sync.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc::host {

class WavFile {
 public:
  WavFile() = default;
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;
  ~WavFile();

  // Creates (or empties) the file; false with why set when the host refuses it.
  bool Open(const std::string& path, int rate_hz, std::string& why);
  // False once a write failed (a full disk): the file then takes nothing more.
  bool Write(const std::vector<int16_t>& samples);
  void Sync();
  void Close();

 private:
  int fd_ = -1;
  bool failed_ = false;
  uint64_t data_bytes_ = 0;
};

}  // namespace pc::host
