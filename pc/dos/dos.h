// The DOS services (int 21h) as functions: every one returns the DOS error code (0 for
// success) and its results through reference arguments.
//
// Drives are host directories (DORV_DRIVE_x; C: is the directory the program was started
// in), each behind the drive interface of drive.h, where a test may mount its own. Names
// use "\" or "/" as separators, may carry a drive letter, and are matched without regard
// to case; files are created with the names as given. A name never leaves the drives: a
// leading "/" is the root of the drive, as "\" is (only Exec runs the program COMSPEC
// names by its host path). Host errors are mapped to the DOS error numbers the programs
// know: 1 invalid function, 2 file not found, 3 path not found, 4 too many open files,
// 5 access denied, 6 invalid handle, 8 not enough memory, 12 invalid access code,
// 15 invalid drive, 16 current directory, 17 not same device, 18 no more files; and the
// critical errors 150-162 (150 write protected, 152 drive not ready, 160 write fault,
// 161 read fault, 162 general failure). A full disk is a short write, not an error.
//
// Handles 0, 1 and 2 are standard input, output and error; 3-19 are for files.
//
// Where our DOS differs from DOS on a real PC:
// - Names are kept as given: no cut to 8.3, no check of the characters; a host name that
//   is not 8.3 is found by its full name, without regard to case. Of two host names
//   that differ only in case, the exact spelling wins, else the first the directory
//   lists. Device names (CON, NUL, PRN) are not recognised.
// - Attributes: read-only is a host file without write permission for the user; hidden
//   is a host dot-file; every file has the archive bit; there is no system bit and no
//   volume label. FindFirst/FindNext list no "." and ".." entries.
// - A file created under a name ending in .EXE or .COM gets the host's execute
//   permission where it can be read, since programs are host executables.
// - A file's stamp is the host's modification time; writing stamps it with the host's
//   time, not the virtual PC's (SetFileTime sets it).
// - A write of 0 bytes writes nothing (DOS would truncate; Truncate does that). A seek
//   before the start of a file is refused with 1 (DOS wraps to near 4 GiB).
// - Exec runs host programs: the command tail is split at blanks into arguments, the
//   child inherits the host's environment and starts in the host directory of the
//   current DOS directory; a .BAT file runs through /bin/sh.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/machine/machine.h"

namespace pc::dos {

using Handle = uint16_t;

inline constexpr uint16_t kErrInvalidFunction = 1, kErrFileNotFound = 2, kErrPathNotFound = 3,
                          kErrTooManyFiles = 4, kErrAccessDenied = 5, kErrInvalidHandle = 6,
                          kErrNotEnoughMemory = 8, kErrBadEnvironment = 10, kErrBadFormat = 11,
                          kErrInvalidAccess = 12, kErrInvalidDrive = 15, kErrCurrentDirectory = 16,
                          kErrNotSameDevice = 17, kErrNoMoreFiles = 18, kErrWriteProtected = 150,
                          kErrDriveNotReady = 152, kErrWriteFault = 160, kErrReadFault = 161,
                          kErrGeneralFailure = 162;

// File attributes.
inline constexpr uint8_t kAttrReadOnly = 0x01, kAttrHidden = 0x02, kAttrSystem = 0x04,
                         kAttrVolume = 0x08, kAttrDirectory = 0x10, kAttrArchive = 0x20,
                         kAttrAnyFile = 0x3F;

// Open modes (low bits of AL in function 3Dh).
inline constexpr uint8_t kOpenRead = 0, kOpenWrite = 1, kOpenReadWrite = 2;
// Seek origins (function 42h).
inline constexpr uint8_t kSeekStart = 0, kSeekCurrent = 1, kSeekEnd = 2;

uint16_t Open(std::string_view name, uint8_t mode, Handle& handle);
uint16_t Create(std::string_view name, uint8_t attributes, Handle& handle);
uint16_t Read(Handle handle, void* buffer, uint16_t count, uint16_t& done);
uint16_t Write(Handle handle, const void* buffer, uint16_t count, uint16_t& done);
// Truncates or extends the file at the current position (a write of 0 bytes).
uint16_t Truncate(Handle handle);
uint16_t Seek(Handle handle, int32_t offset, uint8_t origin, uint32_t& position);
uint16_t Close(Handle handle);
uint16_t Delete(std::string_view name);
uint16_t Rename(std::string_view from, std::string_view to);
uint16_t GetAttributes(std::string_view name, uint8_t& attributes);
// Only the read-only bit takes effect (function 43h, subfunction 01h).
uint16_t SetAttributes(std::string_view name, uint8_t attributes);
// Date-and-time stamp in DOS form: time = h<<11 | m<<5 | s/2, date = (y-1980)<<9 | m<<5 | d.
uint16_t GetFileTime(Handle handle, uint16_t& time, uint16_t& date);
uint16_t SetFileTime(Handle handle, uint16_t time, uint16_t date);
// Whether two names are one file: the same file on the host, however the drives and
// directories spell it (two letters may mount one host directory, a link may lead into
// another). False when either is missing. DOS itself has no such call: a program
// compared TRUENAMEs, which cannot see a host directory mounted twice.
uint16_t SameFile(std::string_view a, std::string_view b, bool& same);

// Current drive 0 = A. Current directory of a drive (0 = current, 1 = A) without the
// drive and the leading backslash, as function 47h gives it.
uint8_t CurrentDrive();
uint16_t SetCurrentDrive(uint8_t drive);
uint16_t GetCurrentDirectory(uint8_t drive, std::string& path);
uint16_t ChangeDirectory(std::string_view path);
uint16_t MakeDirectory(std::string_view path);
uint16_t RemoveDirectory(std::string_view path);

struct FindData {
  uint8_t attributes = 0;
  uint16_t time = 0;
  uint16_t date = 0;
  uint32_t size = 0;
  std::string name;  // 8.3 name as DOS reports it, upper case
  // Search state: the drive searched (0 = A, -1 the host's files, -2 no search), the
  // directory on it, the pattern.
  int search_drive = -2;
  std::string search_dir;
  std::string pattern;
  uint8_t search_attributes = 0;
  uint32_t next_index = 0;
};
// Wildcards * and ? in the last component; attributes select hidden, system and
// directory entries in addition to normal ones.
uint16_t FindFirst(std::string_view pattern, uint8_t attributes, FindData& found);
uint16_t FindNext(FindData& found);

// Date and time of the virtual PC; setting them never moves the host's clock.
DateTime GetDateTime();
// Returns false (AL = FFh) when the value is not a valid date or time.
bool SetDate(uint16_t year, uint8_t month, uint8_t day);
bool SetTime(uint8_t hour, uint8_t minute, uint8_t second, uint8_t hundredths);

// Ctrl-Break checking (function 33h).
bool GetCtrlBreak();
void SetCtrlBreak(bool on);

// Runs a program with a command tail and waits for it, the terminal handed over to it
// and back, interrupts serviced meanwhile. A .BAT runs through /bin/sh. Errors: 2 not
// found, 5 access denied, 8 not enough memory, 10 bad environment, 11 bad format. The
// exit code's high byte is 0 for a normal end and 1 for a child killed by a signal,
// whose low byte is then 128 + the signal number.
uint16_t Exec(std::string_view program, std::string_view command_tail);
// The exit code of the last program run (function 4Dh).
uint16_t ChildExitCode();

// The environment of the virtual PC (COMSPEC and the like).
std::string GetEnvironment(std::string_view name);

// The host path a DOS name stands for, or an error; for the host layer and tests.
uint16_t HostPath(std::string_view name, std::string& host_path);

}  // namespace pc::dos
