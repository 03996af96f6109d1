// The handle table: files opened and created on host files, and the console on handles
// 0-2 (standard input through the console host's lines, output and error to it or to
// the host's own standard output and error).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "pc/boot/pc.h"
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

std::string BaseName(const std::string& host) {
  const std::size_t slash = host.find_last_of('/');
  return slash == std::string::npos ? host : host.substr(slash + 1);
}

// Program files are host executables (Exec runs host programs), so a file created under
// a program's name can be run as one: copying a package keeps its programs runnable.
bool RunnableName(std::string_view name) {
  if (name.size() < 4) return false;
  std::string ext(name.substr(name.size() - 4));
  for (char& c : ext) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return ext == ".EXE" || ext == ".COM";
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
  if (S_ISDIR(r.st.st_mode)) return kErrAccessDenied;
  // Checked here, not left to the host: its superuser may write anything.
  if (access != kOpenRead && HostReadOnly(r.st)) return kErrAccessDenied;
  Handle h = 0;
  if (!FreeHandle(h)) return kErrTooManyFiles;
  const int flags = (access == kOpenRead ? O_RDONLY : access == kOpenWrite ? O_WRONLY : O_RDWR);
  const int fd = open(r.host.c_str(), flags | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return ErrnoToDos(errno);
  dos_state().handles[h] = {HandleKind::kFile, fd, access};
  handle = h;
  return 0;
}

uint16_t Create(std::string_view name, uint8_t attributes, Handle& handle) {
  ServicePoint();
  if (name.empty()) return kErrPathNotFound;
  Resolved r;
  const uint16_t err = Resolve(name, r);
  if (err != 0) return err;
  if (r.exists && (S_ISDIR(r.st.st_mode) || HostReadOnly(r.st))) return kErrAccessDenied;
  Handle h = 0;
  if (!FreeHandle(h)) return kErrTooManyFiles;
  const bool runnable = RunnableName(name);
  const mode_t perms = ((attributes & kAttrReadOnly) ? 0444 : 0666) | (runnable ? 0111 : 0);
  const int fd = open(r.host.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, perms);
  if (fd < 0) return errno == ENOENT ? kErrPathNotFound : ErrnoToDos(errno);
  mode_t kept = r.st.st_mode & 07777;
  if (r.exists && (attributes & kAttrReadOnly)) kept &= 07555;
  // A program file replaced by a copy stays runnable where it could be read.
  if (r.exists && runnable) kept |= (kept & 0444) >> 2;
  if (r.exists && kept != (r.st.st_mode & 07777)) fchmod(fd, kept);
  dos_state().handles[h] = {HandleKind::kFile, fd, kOpenReadWrite};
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
  char* bytes = static_cast<char*>(buffer);
  while (done < count) {
    const ssize_t n = read(h->fd, bytes + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return ErrnoToDos(errno);
    if (n == 0) break;  // end of file: a short read, no error
    done = static_cast<uint16_t>(done + n);
  }
  return 0;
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
  const char* bytes = static_cast<const char*>(buffer);
  while (done < count) {
    const ssize_t n = write(h->fd, bytes + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    // A full disk is a short write, as DOS reports it; the caller sees done < count.
    if (n < 0 && (errno == ENOSPC || errno == EFBIG || errno == EDQUOT)) break;
    if (n < 0) return ErrnoToDos(errno);
    if (n == 0) break;
    done = static_cast<uint16_t>(done + n);
  }
  return 0;
}

uint16_t Truncate(Handle handle) {
  ServicePoint();
  OpenHandle* h = Get(handle);
  if (h == nullptr) return kErrInvalidHandle;
  if (h->kind != HandleKind::kFile) return 0;
  if (h->access == kOpenRead) return kErrAccessDenied;
  const off_t pos = lseek(h->fd, 0, SEEK_CUR);
  if (pos < 0 || ftruncate(h->fd, pos) != 0) return ErrnoToDos(errno);
  return 0;
}

uint16_t Seek(Handle handle, int32_t offset, uint8_t origin, uint32_t& position) {
  ServicePoint();
  position = 0;
  OpenHandle* h = Get(handle);
  if (h == nullptr) return kErrInvalidHandle;
  if (origin > kSeekEnd) return kErrInvalidFunction;
  if (h->kind != HandleKind::kFile) return 0;
  const int whence = origin == kSeekStart ? SEEK_SET : origin == kSeekCurrent ? SEEK_CUR : SEEK_END;
  const off_t pos = lseek(h->fd, offset, whence);
  // Before the start of the file: refused (DOS would wrap to a position near 4 GiB).
  if (pos < 0) return errno == EINVAL ? kErrInvalidFunction : ErrnoToDos(errno);
  position = static_cast<uint32_t>(std::min<off_t>(pos, UINT32_MAX));
  return 0;
}

uint16_t Close(Handle handle) {
  ServicePoint();
  OpenHandle* h = Get(handle);
  if (h == nullptr) return kErrInvalidHandle;
  const OpenHandle was = *h;
  *h = {};
  if (was.kind == HandleKind::kFile && close(was.fd) != 0 && errno != EINTR) {
    return ErrnoToDos(errno);
  }
  return 0;
}

uint16_t Delete(std::string_view name) {
  ServicePoint();
  if (name.empty()) return kErrFileNotFound;
  Resolved r;
  const uint16_t err = Resolve(name, r);
  if (err != 0) return err;
  if (!r.exists) return kErrFileNotFound;
  if (S_ISDIR(r.st.st_mode) || HostReadOnly(r.st)) return kErrAccessDenied;
  if (unlink(r.host.c_str()) != 0) return ErrnoToDos(errno);
  return 0;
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
  if (a.drive >= 0 && b.drive >= 0 && a.drive != b.drive) return kErrNotSameDevice;
  if (b.exists) {
    // The same file under another spelling: nothing to do. Otherwise DOS never
    // replaces a file by renaming.
    if (a.st.st_dev == b.st.st_dev && a.st.st_ino == b.st.st_ino) return 0;
    return kErrAccessDenied;
  }
  if (rename(a.host.c_str(), b.host.c_str()) != 0) {
    return errno == ENOENT ? kErrPathNotFound : ErrnoToDos(errno);
  }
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
  attributes = AttributesOf(BaseName(r.host), r.st);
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
  if (S_ISDIR(r.st.st_mode)) return 0;  // only files carry the read-only bit here
  mode_t mode = r.st.st_mode & 07777;
  if (attributes & kAttrReadOnly) {
    mode &= static_cast<mode_t>(~0222);
  } else {
    mode |= S_IWUSR;
  }
  if (chmod(r.host.c_str(), mode) != 0) return ErrnoToDos(errno);
  return 0;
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
  struct stat st {};
  if (fstat(h->fd, &st) != 0) return ErrnoToDos(errno);
  DosStampFromTime(st.st_mtime, time, date);
  return 0;
}

uint16_t SetFileTime(Handle handle, uint16_t time, uint16_t date) {
  ServicePoint();
  OpenHandle* h = Get(handle);
  if (h == nullptr) return kErrInvalidHandle;
  if (h->kind != HandleKind::kFile) return 0;
  const time_t t = TimeFromDosStamp(time, date);
  if (t == static_cast<time_t>(-1)) return kErrInvalidFunction;
  struct timespec times[2] = {};
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = t;
  if (futimens(h->fd, times) != 0) return ErrnoToDos(errno);
  return 0;
}

}  // namespace pc::dos
