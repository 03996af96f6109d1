#include "install/package_copy.h"

#include <array>
#include <cstdint>
#include <string>

#include "pc/dos/dos.h"
#include "pc/rt/console.h"
#include "pc/rt/dosunit.h"
#include "pc/rt/exit.h"
#include "pc/rt/files.h"

namespace install {
namespace {

constexpr uint16_t kCopyBufferSize = 32000;
constexpr uint8_t kFileModeReadOnly = 0, kFileModeReadWrite = 2;
constexpr char kBel = 7;
constexpr uint16_t kOwnSourceExitCode = 1;

std::array<uint8_t, kCopyBufferSize> CopyBuffer;

void ReportCopyFailed() {
  pc::rt::Write(kBel);
  pc::rt::WriteLn("--- COPY FAILED ---");
}

// The stamp of a file found in a search: date in the high word, time in the low word.
uint32_t Stamp(const pc::rt::SearchRec& found) {
  return static_cast<uint32_t>(found.date) << 16 | found.time;
}

// Closes both files, leaving no I/O result behind.
void CloseBoth(pc::rt::File& from, pc::rt::File& to) {
  pc::rt::IOResult();
  if (from.is_open()) from.Close();
  pc::rt::IOResult();
  if (to.is_open()) to.Close();
  pc::rt::IOResult();
}

// Copies the bytes; false when the target disk filled up.
bool CopyBytes(pc::rt::File& from, pc::rt::File& to) {
  for (;;) {
    uint16_t read = 0, written = 0;
    from.BlockRead(CopyBuffer.data(), kCopyBufferSize, &read);
    if (pc::rt::IOResult() != 0) {
      ReportCopyFailed();
      return true;
    }
    if (read == 0) {
      uint32_t stamp = 0;
      from.GetFTime(stamp);
      to.SetFTime(stamp);
      pc::rt::IOResult();
      return true;
    }
    to.BlockWrite(CopyBuffer.data(), read, &written);
    if (pc::rt::IOResult() != 0) {
      ReportCopyFailed();
      return true;
    }
    if (written < read) return false;
  }
}

}  // namespace

void CopyPackageFile(std::string_view source, std::string_view target) {
  pc::rt::File from, to;
  pc::rt::FileMode() = kFileModeReadOnly;
  from.Assign(source);
  from.Reset(1);
  if (pc::rt::IOResult() != 0) {
    ReportCopyFailed();
  } else {
    to.Assign(target);
    to.Rewrite(1);
    if (pc::rt::IOResult() != 0) {
      ReportCopyFailed();
    } else if (!CopyBytes(from, to)) {
      pc::rt::Write(kBel);
      pc::rt::WriteLn("--- Not enough room on disk for " + std::string(target) + " ---");
      pc::rt::WriteLn();
      pc::rt::WriteLn("Installation aborted.....");
      CloseBoth(from, to);
      to.Erase();
      pc::rt::IOResult();
      pc::rt::Halt(0);
    }
  }
  CloseBoth(from, to);
  pc::rt::FileMode() = kFileModeReadWrite;
}

void CheckNotOwnSource(std::string_view source, std::string_view target) {
  bool same = false;
  pc::dos::SameFile(source, target, same);
  if (!same) return;
  pc::rt::Write(kBel);
  pc::rt::WriteLn("--- " + std::string(target) + " is the DORV-777 source file itself ---");
  pc::rt::WriteLn();
  pc::rt::WriteLn("Installation aborted.....");
  pc::rt::Halt(kOwnSourceExitCode);
}

void CheckInstalledVersion(std::string_view source, std::string_view target) {
  pc::rt::SearchRec source_file, target_file;
  pc::rt::FindFirst(source, pc::dos::kAttrAnyFile, source_file);
  if (pc::rt::DosError() != 0) {
    pc::rt::Write(kBel);
    pc::rt::WriteLn("Can't find " + std::string(source) + " on default drive");
    pc::rt::Halt(0);
  }
  pc::rt::FindFirst(target, pc::dos::kAttrAnyFile, target_file);
  if (pc::rt::DosError() != 0) return;
  if (Stamp(target_file) > Stamp(source_file)) {
    pc::rt::WriteLn("A newer version of DORV-777 has been previously installed.....");
    pc::rt::Write(kBel);
    pc::rt::Halt(0);
  }
}

}  // namespace install
