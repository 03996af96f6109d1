// Test support for CONFIGDO: prepared program files holding a configuration block where
// a test wants it, CONFIGDO run on the scripted PC up to its key loop, and what it left
// behind (exit code, last line, the program file's bytes and stamp).
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "configdo/program.h"
#include "tests/harness/harness.h"

namespace configdotest {

using Settings = std::array<uint8_t, 11>;
inline constexpr Settings kShipped = {0, 5, 3, 0, 15, 7, 14, 1, 1, 2, 60};
inline constexpr std::string_view kMarker = "ConfigurArray";

// A program file of filler bytes with the block (marker, settings, version) at offset
// `at`, and `size` bytes in all (the block cut off where the file ends).
inline std::string ProgramFile(std::size_t size, std::size_t at,
                               const Settings& settings = kShipped,
                               std::string_view version = "8.07") {
  std::string block(kMarker);
  for (uint8_t b : settings) block += static_cast<char>(b);
  block += version;
  std::string file(size, '\xAA');
  file.replace(at, std::min(block.size(), size - at), block.substr(0, size - at));
  return file;
}

// The usual prepared file: 1000 bytes, the scan starting at 900, the block at 940.
inline constexpr std::size_t kFileSize = 1000, kBlockAt = 940;
inline constexpr std::size_t kSettingsAt = kBlockAt + kMarker.size();
inline std::string GoodFile(const Settings& settings = kShipped) {
  return ProgramFile(kFileSize, kBlockAt, settings);
}

inline constexpr uint64_t kStarted_ms = 100;
inline constexpr uint64_t kSaveDone_ms = 3100;  // "Save" blinks for 3 s

// Starts CONFIGDO and lets it draw and reach its key loop (or end).
inline void StartConfigdo(harness::Pc& pc) {
  pc.Start(&configdo::ConfigdoMain);
  pc.RunMs(kStarted_ms);
}

// Screen text from a 1-based column and row, as code page 437 bytes.
inline std::string TextAt(const harness::Pc& pc, int column, int row, std::size_t length) {
  return pc.ScreenBytes().substr(static_cast<std::size_t>((row - 1) * 80 + column - 1), length);
}

// Everything CONFIGDO wrote to standard output after the screen was given back.
inline std::string LastLine(const harness::Pc& pc) {
  return pc.ConsoleOutput();
}

inline std::string HostPath(const harness::Pc& pc, const std::string& name) {
  return pc.drive_c() + "/" + name;
}

inline struct stat StatOf(const harness::Pc& pc, const std::string& name) {
  struct stat st {};
  ::stat(HostPath(pc, name).c_str(), &st);
  return st;
}

// Sets the file's modification (and access) time to whole seconds.
inline void SetModified(const harness::Pc& pc, const std::string& name, time_t when) {
  const struct timespec times[2] = {{when, 0}, {when, 0}};
  ::utimensat(AT_FDCWD, HostPath(pc, name).c_str(), times, 0);
}

}  // namespace configdotest
