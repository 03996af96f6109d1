#include "configdo/config_file.h"

#include "pc/rt/exit.h"

namespace configdo {
namespace {

// The file of single bytes, opened for reading and writing; false when it cannot be.
bool OpenProgramFile(pc::rt::File& file) {
  file.Assign(kProgramFileName);
  pc::rt::FileMode() = pc::dos::kOpenReadWrite;
  file.Reset(1);
  return pc::rt::IOResult() == 0;
}

// One byte; 0 when read, the I/O error's number, or CfgErrNoMarker at the end of file.
int ReadByte(pc::rt::File& file, uint8_t& byte) {
  uint16_t done = 0;
  file.BlockRead(&byte, 1, &done);
  if (const uint16_t err = pc::rt::IOResult(); err != 0) return err;
  return done == 1 ? 0 : CfgErrNoMarker;
}

// Reads on until the whole marker has passed. A byte that breaks a partial match is
// compared with the marker's first character again, so "CConfigurArray" is found; the
// marker repeats no prefix of itself, so no other restart point is needed.
int ScanForMarker(pc::rt::File& file) {
  std::size_t matched = 0;
  while (matched < config::kMarkerLength) {
    uint8_t byte = 0;
    if (const int err = ReadByte(file, byte); err != 0) return err;
    if (byte == static_cast<uint8_t>(config::kConfigMarker[matched])) {
      ++matched;
    } else {
      matched = byte == static_cast<uint8_t>(config::kConfigMarker[0]) ? 1 : 0;
    }
  }
  return 0;
}

int CloseProgramFile(pc::rt::File& file) {
  file.Close();
  return pc::rt::IOResult() == 0 ? 0 : CfgErrClose;
}

void HaltOnFailure(int result) {
  if (result != 0) pc::rt::Halt(result);
}

}  // namespace

ConfigFileState& config_file() {
  static ConfigFileState state;
  return state;
}

void ResetConfigFile() {
  config_file() = {};
}

int ReadConfigBlock() {
  ConfigFileState& s = config_file();
  pc::rt::File& file = s.ProgramFile;
  if (!OpenProgramFile(file)) return CfgErrNoFile;
  const uint32_t size = file.FileSize();
  if (const uint16_t err = pc::rt::IOResult(); err != 0) return err;
  file.Seek(ScanStart(size));
  if (const uint16_t err = pc::rt::IOResult(); err != 0) return err;
  if (const int err = ScanForMarker(file); err != 0) return err;
  s.ConfigOffset = file.FilePos();
  if (const uint16_t err = pc::rt::IOResult(); err != 0) return err;
  for (uint8_t& byte : s.ConfigImage) {
    if (const int err = ReadByte(file, byte); err != 0) return err;
  }
  return CloseProgramFile(file);
}

int CheckConfigVersion() {
  const ConfigFileState& s = config_file();
  for (std::size_t i = 0; i < config::kVersionLength; ++i) {
    if (s.ConfigImage[kSettingsCount + i] != static_cast<uint8_t>(config::kProgramVersion[i])) {
      return CfgErrVersion;
    }
  }
  return 0;
}

int WriteConfigBlock() {
  ConfigFileState& s = config_file();
  pc::rt::File& file = s.ProgramFile;
  if (!OpenProgramFile(file)) return CfgErrNoFile;
  uint32_t stamp = 0;
  file.GetFTime(stamp);
  if (const uint16_t err = pc::rt::IOResult(); err != 0) return err;
  const uint32_t size = file.FileSize();
  if (const uint16_t err = pc::rt::IOResult(); err != 0) return err;
  if (size < s.ConfigOffset || size - s.ConfigOffset < kImageSize) return CfgErrNoMarker;
  file.Seek(s.ConfigOffset);
  if (const uint16_t err = pc::rt::IOResult(); err != 0) return err;
  // All 15 bytes in one write, so that a failure cannot leave half a block behind it
  // on a disk that takes whole writes.
  uint16_t done = 0;
  file.BlockWrite(s.ConfigImage.data(), kImageSize, &done);
  if (const uint16_t err = pc::rt::IOResult(); err != 0) return err;
  if (done < kImageSize) return CfgErrDiskFull;
  file.SetFTime(stamp);
  if (const uint16_t err = pc::rt::IOResult(); err != 0) return err;
  return CloseProgramFile(file);
}

void LoadConfigBlock() {
  HaltOnFailure(ReadConfigBlock());
}

void SaveConfigBlock() {
  HaltOnFailure(WriteConfigBlock());
}

void CloseProgramFileQuietly() {
  pc::rt::File& file = config_file().ProgramFile;
  if (!file.is_open()) return;
  pc::rt::IOResult();  // a pending result would make the close do nothing
  file.Close();
  pc::rt::IOResult();
}

}  // namespace configdo
