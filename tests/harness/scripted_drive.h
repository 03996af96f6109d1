// A DOS drive for tests that fails on cue: a host directory (LocalDrive) with faults laid
// over it, each giving what a real drive gives for it. A full disk takes the bytes it has
// room for and no more (a short write); a write-protected disk refuses every change with
// 150; a file that vanishes is still listed and found, but gone (2) when it is opened; a
// directory that cannot be made is refused (5). Mount it with pc::dos::MountDrive after
// booting.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pc/dos/local_drive.h"

namespace harness {

class ScriptedDrive : public pc::dos::Drive {
 public:
  explicit ScriptedDrive(const std::string& root) : host_(root) {}

  // The disk is full once bytes more have been written to it.
  void FillAfter(uint32_t bytes) { room_ = bytes; }
  void WriteProtect(bool on) { write_protected_ = on; }
  // The entry at this drive path (as the drive lists it) cannot be opened.
  void Vanish(const std::string& path) { vanished_ = path; }
  void RefuseDirectories(bool on) { refuse_directories_ = on; }

  uint16_t Stat(const std::string& path, pc::dos::EntryInfo& info) override;
  uint16_t List(const std::string& dir, std::vector<std::string>& names) override;
  uint16_t Open(const std::string& path, uint8_t access,
                std::unique_ptr<pc::dos::DriveFile>& file) override;
  uint16_t Create(const std::string& path, bool read_only,
                  std::unique_ptr<pc::dos::DriveFile>& file) override;
  uint16_t Delete(const std::string& path) override;
  uint16_t Rename(const std::string& from, const std::string& to) override;
  uint16_t SetReadOnly(const std::string& path, bool read_only) override;
  uint16_t MakeDirectory(const std::string& path) override;
  uint16_t RemoveDirectory(const std::string& path) override;
  std::string HostPath(const std::string& path) const override;

 private:
  friend class ScriptedFile;
  // Open, Create: the host's file behind a file that counts against the room left.
  void Wrap(std::unique_ptr<pc::dos::DriveFile>& file);

  pc::dos::LocalDrive host_;
  std::optional<uint32_t> room_;
  bool write_protected_ = false;
  std::string vanished_;
  bool refuse_directories_ = false;
};

}  // namespace harness
