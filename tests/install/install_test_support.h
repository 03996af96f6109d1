// INSTALL run whole on the scripted PC: the distribution disk is drive C: (current),
// the targets are D: (a hard drive) and A: (a floppy), and the package's four files lie
// on C: with a known stamp.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "install/installer.h"
#include "tests/harness/harness.h"

namespace installtest {

// 9 March 1992 12:00:00 UTC, an even second, so DOS's two-second stamps keep it whole.
inline constexpr std::time_t kSourceTime = 700056000;
inline constexpr uint32_t kBellHz = 896;
inline const std::string kHyphens78(78, '-');
inline const std::string kHyphens79(79, '-');

struct PackageFile {
  const char* name;
  size_t size;
};
// DORV777.EXE spans three reads of the 32000-byte buffer.
inline constexpr PackageFile kPackage[] = {
    {"DORV777.EXE", 70001}, {"CONFIGDO.EXE", 12345}, {"DORV777.DOC", 32000}, {"AMTORQSO.DOC", 900}};

// Distinct bytes for each file, every byte value included.
inline std::string Contents(const PackageFile& f) {
  std::string bytes(f.size, '\0');
  for (size_t i = 0; i < f.size; ++i) bytes[i] = static_cast<char>((i * 7 + f.size) & 0xFF);
  return bytes;
}

inline void SetHostTime(const std::string& host_path, std::time_t t) {
  const struct timespec times[2] = {{t, 0}, {t, 0}};
  utimensat(AT_FDCWD, host_path.c_str(), times, 0);
}

inline std::time_t HostTime(const std::string& host_path) {
  struct stat st {};
  return ::stat(host_path.c_str(), &st) == 0 ? st.st_mtime : 0;
}

inline bool HostExecutable(const std::string& host_path) {
  struct stat st {};
  return ::stat(host_path.c_str(), &st) == 0 && (st.st_mode & S_IXUSR) != 0;
}

inline harness::Options InstallOptions() {
  harness::Options options;
  options.com_present = {false, false, false, false};
  options.extra_drives = {'A', 'D'};
  return options;
}

// The package on C:, or all of it but one file (skip).
inline void PutPackage(harness::Pc& pc, std::string_view skip = {}) {
  for (const PackageFile& f : kPackage) {
    if (f.name == skip) continue;
    pc.WriteFile(f.name, Contents(f));
    SetHostTime(pc.drive_c() + "/" + f.name, kSourceTime);
  }
}

// Types text: CR is Enter, 03h Ctrl-C, 1Ah Ctrl-Z, 00h an extended key (F1), bytes from
// 128 up as Alt and the keypad types them.
inline void TypeKeys(harness::Pc& pc, std::string_view text) {
  for (const char c : text) {
    if (c == 3) {
      pc.Ctrl('c');
    } else if (c == 26) {
      pc.Ctrl('z');
    } else if (c == 0) {
      pc.F(1);
    } else if (static_cast<unsigned char>(c) >= 128) {
      pc.Key(harness::key::Make(0, static_cast<uint8_t>(c)));  // typed on the keypad with Alt
    } else {
      pc.Key(harness::key::Char(c));
    }
  }
}

// Starts INSTALL, types the keys and runs it to its end.
inline void RunInstall(harness::Pc& pc, std::string_view keys) {
  pc.Start(&install::InstallMain);
  TypeKeys(pc, keys);
  ASSERT_TRUE(pc.RunToEnd()) << "INSTALL is still waiting; the screen:\n" << pc.ScreenText();
}

// The screen row (0-based) without its trailing blanks.
inline std::string RowText(const harness::Pc& pc, int row0) {
  std::string row = pc.Row(row0 + 1);
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

// The n rows above the cursor's row, which is the empty row after the last line.
inline std::vector<std::string> LastLines(const harness::Pc& pc, int n) {
  std::vector<std::string> lines;
  for (int row = pc.cursor_row0() - n; row < pc.cursor_row0(); ++row) {
    lines.push_back(row < 0 ? "<above the screen>" : RowText(pc, row));
  }
  return lines;
}

inline int Bells(const harness::Pc& pc) {
  int bells = 0;
  for (const pc::ToneChange& t : pc.tones()) bells += t.hz == kBellHz ? 1 : 0;
  return bells;
}

// What the abort leaves below the row the cursor was on.
inline const std::vector<std::string> kAbortLines = {
    "", "DORV-777 installation aborted at user's request.....", ""};

}  // namespace installtest
