// A host directory as a DOS drive: each operation is the host's own file call on the
// path under the directory, its failures the DOS codes of host_errors.h. Matching
// names without regard to case and the "\" separators are the DOS services' business;
// the paths here are host names.
#pragma once

#include <string>

#include "pc/dos/drive.h"

namespace pc::dos {

class LocalDrive : public Drive {
 public:
  // root: a host directory, taken against the host's current directory when relative;
  // empty for the host's current directory itself.
  explicit LocalDrive(const std::string& root);

  // The host's files by their own absolute paths, for the command interpreter that
  // COMSPEC names (exec.cpp); no DOS name reaches them.
  static LocalDrive& HostFiles();

  uint16_t Stat(const std::string& path, EntryInfo& info) override;
  uint16_t List(const std::string& dir, std::vector<std::string>& names) override;
  uint16_t Open(const std::string& path, uint8_t access, std::unique_ptr<DriveFile>& file) override;
  uint16_t Create(const std::string& path, bool read_only,
                  std::unique_ptr<DriveFile>& file) override;
  uint16_t Delete(const std::string& path) override;
  uint16_t Rename(const std::string& from, const std::string& to) override;
  uint16_t SetReadOnly(const std::string& path, bool read_only) override;
  uint16_t MakeDirectory(const std::string& path) override;
  uint16_t RemoveDirectory(const std::string& path) override;
  std::string HostPath(const std::string& path) const override;

 private:
  struct HostFilesTag {};
  explicit LocalDrive(HostFilesTag) {}

  std::string root_;  // absolute, no trailing "/" but for "/" itself; empty for HostFiles
};

}  // namespace pc::dos
