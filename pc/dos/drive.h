// A DOS drive as our DOS sees it: the few operations on its files and directories that
// the DOS services are made of. A host directory is one kind of drive (local_drive.h);
// tests put drives of their own in its place to make a disk fill up, refuse writes or
// lose a file. The DOS services never reach the host's files any other way.
//
// Paths are a drive's own: the names of the entries under its root, as the drive lists
// them, joined by "/"; "" is the root. Every operation returns a DOS error code (0 for
// success), the one a real drive gives for that failure: 2 for a missing entry, 3 for a
// missing directory on the way, 5 for a refused one, 150 on a write-protected disk.
// A full disk is a short write, not an error.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace pc::dos {

// What a drive tells of one of its entries.
struct EntryInfo {
  bool directory = false;
  bool regular = false;     // a plain file: no device, pipe or socket
  bool read_only = false;   // no write permission for the user
  bool executable = false;  // a program the host can run
  uint32_t size = 0;
  time_t modified = 0;
  // Two names of one file have the same identity (the same file spelled in another case).
  std::array<uint64_t, 2> identity{};
};

// A file opened on a drive. Destroying it closes it.
class DriveFile {
 public:
  virtual ~DriveFile() = default;
  // A short read at the end of the file; a short write when the disk is full. A write
  // after a seek to the end of the file (or a cut there) appends: it goes, whole, to the
  // end the file has at that moment, so programs that append to one file never write
  // over each other's lines.
  virtual uint16_t Read(void* buffer, uint16_t count, uint16_t& done) = 0;
  virtual uint16_t Write(const void* buffer, uint16_t count, uint16_t& done) = 0;
  // origin is kSeekStart, kSeekCurrent or kSeekEnd; before the start of the file is 1.
  virtual uint16_t Seek(int32_t offset, uint8_t origin, uint32_t& position) = 0;
  // Cuts or extends the file at the current position.
  virtual uint16_t Truncate() = 0;
  virtual uint16_t Info(EntryInfo& info) = 0;
  virtual uint16_t SetModified(time_t modified) = 0;
  virtual uint16_t Close() = 0;
};

class Drive {
 public:
  virtual ~Drive() = default;
  virtual uint16_t Stat(const std::string& path, EntryInfo& info) = 0;
  // The names in a directory, in the drive's own order, without "." and "..".
  virtual uint16_t List(const std::string& dir, std::vector<std::string>& names) = 0;
  // access is kOpenRead, kOpenWrite or kOpenReadWrite.
  virtual uint16_t Open(const std::string& path, uint8_t access,
                        std::unique_ptr<DriveFile>& file) = 0;
  // Creates the file or empties it, open for reading and writing.
  virtual uint16_t Create(const std::string& path, bool read_only,
                          std::unique_ptr<DriveFile>& file) = 0;
  virtual uint16_t Delete(const std::string& path) = 0;
  virtual uint16_t Rename(const std::string& from, const std::string& to) = 0;
  virtual uint16_t SetReadOnly(const std::string& path, bool read_only) = 0;
  virtual uint16_t MakeDirectory(const std::string& path) = 0;
  virtual uint16_t RemoveDirectory(const std::string& path) = 0;
  // The host path of an entry, for running a program from it; empty when the drive has
  // no host directory behind it.
  virtual std::string HostPath(const std::string& path) const = 0;
};

// Puts drive (0 = A) in place of what booting mounted there, until the next boot; nullptr
// takes the drive away. The drive stays the caller's.
void MountDrive(uint8_t drive, Drive* mounted);

}  // namespace pc::dos
