// The inside of our DOS, shared by its source files: the state (drives, current
// directories, the handle table, the switches), the mapping of DOS names onto the
// drives' own paths, and the conversion of file stamps. Nothing outside pc/dos
// includes this header.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos/dos.h"
#include "pc/dos/drive.h"
#include "pc/dos/local_drive.h"

namespace pc::dos {

inline constexpr int kDriveCount = 26;
inline constexpr int kDriveC = 2;
inline constexpr Handle kHandleCount = 20;
inline constexpr Handle kStdIn = 0, kStdOut = 1, kStdErr = 2;
inline constexpr Handle kFirstFileHandle = 3;

enum class HandleKind : uint8_t { kFree, kFile, kConsoleIn, kConsoleOut, kConsoleErr };

struct OpenHandle {
  HandleKind kind = HandleKind::kFree;
  std::unique_ptr<DriveFile> file;
  uint8_t access = kOpenReadWrite;
};

struct DosState {
  // The drive mounted as each letter; nullptr = not mounted.
  std::array<Drive*, kDriveCount> drives{};
  // The host directories booting mounted, behind drives unless a test put another there.
  std::array<std::unique_ptr<LocalDrive>, kDriveCount> local_drives;
  // Current directory of each drive: the names of its components under the root.
  std::array<std::vector<std::string>, kDriveCount> current_dirs{};
  uint8_t current_drive = kDriveC;
  std::array<OpenHandle, kHandleCount> handles{};
  bool ctrl_break = false;
  uint16_t child_exit_code = 0;
  // The rest of the line standard input gave last, CR LF included.
  std::string stdin_pending;
};
DosState& dos_state();

// A DOS name mapped onto a drive.
struct Resolved {
  Drive* on = nullptr;                  // the drive
  std::string path;                     // the drive's own path of the name
  int drive = -1;                       // 0 = A
  std::vector<std::string> components;  // names under the drive's root (DOS paths)
  bool exists = false;                  // the last component is there
  EntryInfo info;                       // valid when exists
};

// Maps name onto its drive. Returns 15 for a drive that is not mounted and 3 when a
// directory part is missing (or is a file); 0 otherwise, with exists telling whether
// the last component is there. An empty name (after the drive) is the current
// directory of the drive.
uint16_t Resolve(std::string_view name, Resolved& out);

// A drive's path from the names under its root; a name joined onto a drive's path.
std::string DrivePath(const std::vector<std::string>& components);
std::string JoinPath(const std::string& dir, std::string_view name);

uint8_t AttributesOf(std::string_view name, const EntryInfo& info);

// Host time <-> DOS date and time (local time, 2-second steps, 1980 to 2107).
void DosStampFromTime(time_t t, uint16_t& time, uint16_t& date);
time_t TimeFromDosStamp(uint16_t time, uint16_t date);

// Every DOS call is a service point of the machine.
void ServicePoint();

}  // namespace pc::dos
