// CONFIGDO's side of the configuration block: finding it in DORV777.EXE, reading it,
// checking its version and writing it back.
//
// ConfigImage is the working copy of the block's last 15 bytes (the 11 settings bytes,
// then the 4 version characters); ConfigOffset is the file offset of the first settings
// byte, just behind the marker. The file is open only inside a read or a write.
//
// The Read, Check and Write steps give 0 or the exit code of their failure (248-252,
// or the number of any other I/O error) and leave ending the program to the caller;
// LoadConfigBlock and SaveConfigBlock end CONFIGDO with it.
#pragma once

#include <array>
#include <cstdint>

#include "config_block/config_block.h"
#include "pc/rt/files.h"

namespace configdo {

// Exit codes of the block operations.
inline constexpr int CfgErrDiskFull = 248;  // the write wrote less than the 15 bytes
inline constexpr int CfgErrClose = 249;     // closing DORV777.EXE failed
inline constexpr int CfgErrNoFile = 250;    // DORV777.EXE missing, read-only or no file
inline constexpr int CfgErrNoMarker = 251;  // the file ended before the marker or the block
inline constexpr int CfgErrVersion = 252;   // the block's version is not ours

inline constexpr char kProgramFileName[] = "DORV777.EXE";
inline constexpr std::size_t kSettingsCount = sizeof(config::ConfigSettings);
inline constexpr std::size_t kImageSize = kSettingsCount + config::kVersionLength;
static_assert(kImageSize == 15);

struct ConfigFileState {
  std::array<uint8_t, kImageSize> ConfigImage{};
  uint32_t ConfigOffset = 0;
  pc::rt::File ProgramFile;
};
ConfigFileState& config_file();
void ResetConfigFile();

inline std::array<uint8_t, kImageSize>& ConfigImage() {
  return config_file().ConfigImage;
}

// Where the marker scan starts: nine tenths of the file size, to the nearest byte.
constexpr uint32_t ScanStart(uint32_t file_size) {
  return static_cast<uint32_t>((static_cast<uint64_t>(file_size) * 9 + 5) / 10);
}

// Opens DORV777.EXE, scans from ScanStart for the marker one byte a read, reads the 15
// bytes behind it into ConfigImage and closes the file.
int ReadConfigBlock();
// The 4 version characters of ConfigImage against CONFIGDO's own.
int CheckConfigVersion();
// Writes ConfigImage back at ConfigOffset in one write and puts the file's date and
// time back. Refuses (251, nothing written) a file that no longer reaches the block's
// end, which a write would lengthen.
int WriteConfigBlock();

// The same steps ending the program on a failure.
void LoadConfigBlock();
void SaveConfigBlock();

// Closes DORV777.EXE if a failure left it open; errors are ignored.
void CloseProgramFileQuietly();

}  // namespace configdo
