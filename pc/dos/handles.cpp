// The handle table: files opened and created on the drives, and the console on handles
// 0-2 (standard input through the console host's lines, output and error to it or to
// the host's own standard output and error).
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "pc/board/config.h"
#include "pc/dos/dos_internal.h"

namespace pc::dos {
namespace {

OpenHandle* Get(Handle handle) {
  if (handle >= kHandleCount) return nullptr;
  OpenHandle& h = dos_state().handles[handle];
  return h.kind == HandleKind::kFree ? nullptr : &h;
}

bool FreeHandle(Handle& handle) {
  DosState& s = dos_state();
  for (Handle h = kFirstFileHandle; h < kHandleCount; ++h) {
    if (s.handles[h].kind == HandleKind::kFree) {
      handle = h;
      return true;
    }
  }
  return false;
}

void WriteHostFd(int fd, const char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t n = write(fd, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere to report a broken standard output
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
}

void WriteConsole(HandleKind kind, const void* buffer, uint16_t count) {
  const std::string_view bytes(static_cast<const char*>(buffer), count);
  ConsoleHost* console = config().console;
  if (kind == HandleKind::kConsoleErr) {
    if (console != nullptr) {
      console->WriteStderr(bytes);
    } else {
      WriteHostFd(2, bytes.data(), bytes.size());
    }
  } else if (console != nullptr) {
    console->WriteStdout(bytes);
  } else {
    WriteHostFd(1, bytes.data(), bytes.size());
  }
}

// One line of the host's standard input, without its line end; false at its end.
bool ReadHostStdinLine(std::string& line) {
  line.clear();
  char c = 0;
  for (;;) {
    const ssize_t n = read(0, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return !line.empty();
    if (c == '\n') break;
    line += c;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

uint16_t ReadConsole(void* buffer, uint16_t count, uint16_t& done) {
  std::string& pending = dos_state().stdin_pending;
  if (pending.empty()) {
    std::string line;
    ConsoleHost* console = config().console;
    const bool got = console != nullptr ? console->ReadStdinLine(line) : ReadHostStdinLine(line);
    if (!got) return 0;  // end of input: nothing read
    pending = line + "\r\n";
  }
  done = static_cast<uint16_t>(std::min<std::size_t>(count, pending.size()));
  std::memcpy(buffer, pending.data(), done);
  pending.erase(0, done);
  return 0;
}

// Two entries that are one file on the host. A drive that cannot tell (no identity)
// never makes two names one.
bool OneFile(const EntryInfo& a, const EntryInfo& b) {
  return a.identity != decltype(a.identity){} && a.identity == b.identity;
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

uint16_t Open(std::string_view name, uint8_t mode, Handle& handle) {
  ServicePoint();
  // The sharing bits (4-6) mean nothing on one machine without SHARE.
  const uint8_t access = mode & 0x07;
  if (access > kOpenReadWrite) return kErrInvalidAccess;
  if (name.empty()) return kErrFileNotFound;
  Resolved r;
  const uint16_t err = Resolve(name, r);
  if (err != 0) return err;
  if (!r.exists) return kErrFileNotFound;
  if (r.info.directory) return kErrAccessDenied;
  // A FIFO, device or socket is no file a program could mean.
  if (!r.info.regular) return kErrFileNotFound;
  // Checked here, not left to the host: its superuser may write anything.
  if (access != kOpenRead && r.info.read_only) return kErrAccessDenied;
  Handle h = 0;
  if (!FreeHandle(h)) return kErrTooManyFiles;
  std::unique_ptr<DriveFile> file;
  if (const uint16_t open_err = r.on->Open(r.path, access, file); open_err != 0) return open_err;
  dos_state().handles[h] = {HandleKind::kFile, std::move(file), access};
  handle = h;
  return 0;
}

uint16_t Create(std::string_view name, uint8_t attributes, Handle& handle) {
  ServicePoint();
  if (name.empty()) return kErrPathNotFound;
  Resolved r;
  const uint16_t err = Resolve(name, r);
  if (err != 0) return err;
  if (r.exists && (!r.info.regular || r.info.read_only)) return kErrAccessDenied;
  Handle h = 0;
  if (!FreeHandle(h)) return kErrTooManyFiles;
  std::unique_ptr<DriveFile> file;
  const uint16_t create_err = r.on->Create(r.path, (attributes & kAttrReadOnly) != 0, file);
  if (create_err != 0) return create_err;
  dos_state().handles[h] = {HandleKind::kFile, std::move(file), kOpenReadWrite};
  handle = h;
  return 0;
}

uint16_t Read(Handle handle, void* buffer, uint16_t count, uint16_t& done) {
  ServicePoint();
  done = 0;
  OpenHandle* h = Get(handle);
  if (h == nullptr) return kErrInvalidHandle;
  if (h->kind != HandleKind::kFile) return ReadConsole(buffer, count, done);
  if (h->access == kOpenWrite) return kErrAccessDenied;
  return h->file->Read(buffer, count, done);
}

uint16_t Write(Handle handle, const void* buffer, uint16_t count, uint16_t& done) {
  ServicePoint();
  done = 0;
  OpenHandle* h = Get(handle);
  if (h == nullptr) return kErrInvalidHandle;
  if (h->kind != HandleKind::kFile) {
    WriteConsole(h->kind, buffer, count);
    done = count;
    return 0;
  }
  if (h->access == kOpenRead) return kErrAccessDenied;
  return h->file->Write(buffer, count, done);
}

uint16_t Truncate(Handle handle) {
  ServicePoint();
  OpenHandle* h = Get(handle);
  if (h == nullptr) return kErrInvalidHandle;
  if (h->kind != HandleKind::kFile) return 0;
  if (h->access == kOpenRead) return kErrAccessDenied;
  return h->file->Truncate();
}

uint16_t Seek(Handle handle, int32_t offset, uint8_t origin, uint32_t& position) {
  ServicePoint();
  position = 0;
  OpenHandle* h = Get(handle);
  if (h == nullptr) return kErrInvalidHandle;
  if (origin > kSeekEnd) return kErrInvalidFunction;
  if (h->kind != HandleKind::kFile) return 0;
  return h->file->Seek(offset, origin, position);
}

uint16_t Close(Handle handle) {
  ServicePoint();
  OpenHandle* h = Get(handle);
  if (h == nullptr) return kErrInvalidHandle;
  const OpenHandle was = std::move(*h);
  *h = {};
  return was.kind == HandleKind::kFile ? was.file->Close() : 0;
}

uint16_t Delete(std::string_view name) {
  ServicePoint();
  if (name.empty()) return kErrFileNotFound;
  Resolved r;
  const uint16_t err = Resolve(name, r);
  if (err != 0) return err;
  if (!r.exists) return kErrFileNotFound;
  if (r.info.directory || r.info.read_only) return kErrAccessDenied;
  return r.on->Delete(r.path);
}

uint16_t Rename(std::string_view from, std::string_view to) {
  ServicePoint();
  if (from.empty()) return kErrFileNotFound;
  if (to.empty()) return kErrPathNotFound;
  Resolved a, b;
  uint16_t err = Resolve(from, a);
  if (err != 0) return err;
  if (!a.exists) return kErrFileNotFound;
  err = Resolve(to, b);
  if (err != 0) return err;
  if (a.drive != b.drive) return kErrNotSameDevice;
  if (b.exists) {
    // The same file under another spelling: nothing to do. Otherwise DOS never
    // replaces a file by renaming.
    if (OneFile(a.info, b.info)) return 0;
    return kErrAccessDenied;
  }
  return a.on->Rename(a.path, b.path);
}

uint16_t SameFile(std::string_view a, std::string_view b, bool& same) {
  ServicePoint();
  same = false;
  if (a.empty() || b.empty()) return kErrFileNotFound;
  Resolved ra, rb;
  if (const uint16_t err = Resolve(a, ra); err != 0) return err;
  if (const uint16_t err = Resolve(b, rb); err != 0) return err;
  same = ra.exists && rb.exists && OneFile(ra.info, rb.info);
  return 0;
}

uint16_t GetAttributes(std::string_view name, uint8_t& attributes) {
  ServicePoint();
  attributes = 0;
  if (name.empty()) return kErrFileNotFound;
  Resolved r;
  const uint16_t err = Resolve(name, r);
  if (err != 0) return err;
  if (!r.exists) return kErrFileNotFound;
  attributes = AttributesOf(BaseName(r.path), r.info);
  return 0;
}

uint16_t SetAttributes(std::string_view name, uint8_t attributes) {
  ServicePoint();
  if (name.empty()) return kErrFileNotFound;
  if (attributes & (kAttrDirectory | kAttrVolume)) return kErrAccessDenied;
  Resolved r;
  const uint16_t err = Resolve(name, r);
  if (err != 0) return err;
  if (!r.exists) return kErrFileNotFound;
  if (r.info.directory) return 0;  // only files carry the read-only bit here
  return r.on->SetReadOnly(r.path, (attributes & kAttrReadOnly) != 0);
}

uint16_t GetFileTime(Handle handle, uint16_t& time, uint16_t& date) {
  ServicePoint();
  time = date = 0;
  OpenHandle* h = Get(handle);
  if (h == nullptr) return kErrInvalidHandle;
  if (h->kind != HandleKind::kFile) {
    // A device has no stamp; DOS gives the date and time of now.
    const DateTime now = machine().LocalTime();
    if (now.year < 1980 || now.year > 1980 + 127) {
      date = (1 << 5) | 1;  // outside what a stamp holds: 1 January 1980
      return 0;
    }
    time = static_cast<uint16_t>((now.hour << 11) | (now.minute << 5) | (now.second / 2));
    date = static_cast<uint16_t>(((now.year - 1980) << 9) | (now.month << 5) | now.day);
    return 0;
  }
  EntryInfo info;
  if (const uint16_t err = h->file->Info(info); err != 0) return err;
  DosStampFromTime(info.modified, time, date);
  return 0;
}

uint16_t SetFileTime(Handle handle, uint16_t time, uint16_t date) {
  ServicePoint();
  OpenHandle* h = Get(handle);
  if (h == nullptr) return kErrInvalidHandle;
  if (h->kind != HandleKind::kFile) return 0;
  const time_t t = TimeFromDosStamp(time, date);
  if (t == static_cast<time_t>(-1)) return kErrInvalidFunction;
  return h->file->SetModified(t);
}

}  // namespace pc::dos
