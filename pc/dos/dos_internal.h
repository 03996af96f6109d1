// The inside of our DOS, shared by its source files: the state (drives, current
// directories, the handle table, the switches), the mapping of DOS names onto host
// paths, host error numbers as DOS error codes, and the conversion of file stamps.
// Nothing outside pc/dos includes this header.
#pragma once

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos/dos.h"

namespace pc::dos {

inline constexpr int kDriveCount = 26;
inline constexpr int kDriveC = 2;
inline constexpr Handle kHandleCount = 20;
inline constexpr Handle kStdIn = 0, kStdOut = 1, kStdErr = 2;
inline constexpr Handle kFirstFileHandle = 3;

enum class HandleKind : uint8_t { kFree, kFile, kConsoleIn, kConsoleOut, kConsoleErr };

struct OpenHandle {
  HandleKind kind = HandleKind::kFree;
  int fd = -1;
  uint8_t access = kOpenReadWrite;
};

struct DosState {
  // Host directory of each drive; empty = not mounted.
  std::array<std::string, kDriveCount> drive_roots{};
  // Current directory of each drive: the host names of its components under the root.
  std::array<std::vector<std::string>, kDriveCount> current_dirs{};
  uint8_t current_drive = kDriveC;
  std::array<OpenHandle, kHandleCount> handles{};
  bool ctrl_break = false;
  uint16_t child_exit_code = 0;
  // The rest of the line standard input gave last, CR LF included.
  std::string stdin_pending;
};
DosState& dos_state();

// A DOS name mapped onto the host.
struct Resolved {
  std::string host;                     // full host path
  int drive = -1;                       // -1 for a host path
  std::vector<std::string> components;  // host names under the drive's root (DOS paths)
  bool exists = false;                  // the last component is there
  struct stat st {};                    // valid when exists
};

// Maps name onto the host. Returns 15 for a drive that is not mounted and 3 when a
// directory part is missing (or is a file); 0 otherwise, with exists telling whether
// the last component is there. An empty name (after the drive) is the current
// directory of the drive.
uint16_t Resolve(std::string_view name, Resolved& out);

// The host directory of the current DOS directory of the current drive.
std::string CurrentHostDir();

// Host errno -> DOS error code.
uint16_t ErrnoToDos(int err);

// DOS has only a read-only bit: a host file without write permission for the user.
inline bool HostReadOnly(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }
uint8_t AttributesOf(std::string_view host_name, const struct stat& st);

// Host time <-> DOS date and time (local time, 2-second steps, 1980 to 2107).
void DosStampFromTime(time_t t, uint16_t& time, uint16_t& date);
time_t TimeFromDosStamp(uint16_t time, uint16_t date);

// Every DOS call is a service point of the machine.
void ServicePoint();

}  // namespace pc::dos
