/*
 * Puts a drive with scripted faults in front of a host drive: calls go through to host_ unless a
 * switch such as write_protected_, vanished_ or refuse_directories_ turns them away with a DOS
 * error code. Files that Open and Create hand out are wrapped in a ScriptedFile, which refers back
 * to the drive. Its writes therefore obey the same protection and draw on one room_ shared by the
 * drive's files.
 */
#include "tests/harness/scripted_drive.h"

#include <algorithm>

#include "pc/dos/dos.h"

namespace harness {

using pc::dos::DriveFile;
using pc::dos::EntryInfo;
using pc::dos::kErrAccessDenied;
using pc::dos::kErrFileNotFound;
using pc::dos::kErrWriteProtected;

// Looks at the drive's switches on each call, so a change also affects files already open. It owns
// the host file but only refers to the drive, which must outlive it.
class ScriptedFile : public DriveFile {
 public:
  ScriptedFile(ScriptedDrive& drive, std::unique_ptr<DriveFile> host)
      : drive_(drive), host_(std::move(host)) {}

  uint16_t Read(void* buffer, uint16_t count, uint16_t& done) override {
    return host_->Read(buffer, count, done);
  }
  uint16_t Write(const void* buffer, uint16_t count, uint16_t& done) override {
    // Cleared first so that a refused write reports no bytes written.
    done = 0;
    if (drive_.write_protected_) return kErrWriteProtected;
    uint16_t fits = count;
    // With room for 100 bytes, a write of 512 passes 100 to the host. The caller gets the host's
    // result code, so the shortfall shows in done.
    if (drive_.room_) fits = static_cast<uint16_t>(std::min<uint32_t>(count, *drive_.room_));
    const uint16_t err = host_->Write(buffer, fits, done);
    // Charges what the host really wrote, not what was asked of it.
    if (drive_.room_) *drive_.room_ -= done;
    return err;
  }
  uint16_t Seek(int32_t offset, uint8_t origin, uint32_t& position) override {
    return host_->Seek(offset, origin, position);
  }
  uint16_t Truncate() override {
    return drive_.write_protected_ ? kErrWriteProtected : host_->Truncate();
  }
  uint16_t Info(EntryInfo& info) override { return host_->Info(info); }
  uint16_t SetModified(time_t modified) override {
    return drive_.write_protected_ ? kErrWriteProtected : host_->SetModified(modified);
  }
  uint16_t Close() override { return host_->Close(); }

 private:
  ScriptedDrive& drive_;
  std::unique_ptr<DriveFile> host_;
};

// Call this only after a successful open or create, since ScriptedFile uses its host file without
// a null check.
void ScriptedDrive::Wrap(std::unique_ptr<DriveFile>& file) {
  file = std::make_unique<ScriptedFile>(*this, std::move(file));
}

uint16_t ScriptedDrive::Stat(const std::string& path, EntryInfo& info) {
  return host_.Stat(path, info);
}

uint16_t ScriptedDrive::List(const std::string& dir, std::vector<std::string>& names) {
  return host_.List(dir, names);
}

uint16_t ScriptedDrive::Open(const std::string& path, uint8_t access,
                             std::unique_ptr<DriveFile>& file) {
  // Tested before write protection, so a vanished path gives "not found" whatever the access. The
  // path must match exactly, and Stat and List do not consult vanished_.
  if (path == vanished_) return kErrFileNotFound;
  if (write_protected_ && access != pc::dos::kOpenRead) return kErrWriteProtected;
  const uint16_t err = host_.Open(path, access, file);
  if (err == 0) Wrap(file);
  return err;
}

uint16_t ScriptedDrive::Create(const std::string& path, bool read_only,
                               std::unique_ptr<DriveFile>& file) {
  if (write_protected_) return kErrWriteProtected;
  const uint16_t err = host_.Create(path, read_only, file);
  if (err == 0) Wrap(file);
  return err;
}

uint16_t ScriptedDrive::Delete(const std::string& path) {
  return write_protected_ ? kErrWriteProtected : host_.Delete(path);
}

uint16_t ScriptedDrive::Rename(const std::string& from, const std::string& to) {
  return write_protected_ ? kErrWriteProtected : host_.Rename(from, to);
}

uint16_t ScriptedDrive::SetReadOnly(const std::string& path, bool read_only) {
  return write_protected_ ? kErrWriteProtected : host_.SetReadOnly(path, read_only);
}

uint16_t ScriptedDrive::MakeDirectory(const std::string& path) {
  if (write_protected_) return kErrWriteProtected;
  // Write protection, tested above, takes precedence over this refusal when both are set.
  return refuse_directories_ ? kErrAccessDenied : host_.MakeDirectory(path);
}

uint16_t ScriptedDrive::RemoveDirectory(const std::string& path) {
  return write_protected_ ? kErrWriteProtected : host_.RemoveDirectory(path);
}

std::string ScriptedDrive::HostPath(const std::string& path) const {
  return host_.HostPath(path);
}

}  // namespace harness
