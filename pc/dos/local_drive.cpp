#include "pc/dos/local_drive.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "pc/dos/dos.h"
#include "pc/dos/host_errors.h"

namespace pc::dos {
namespace {

std::string HostCwd() {
  std::string dir(4096, '\0');
  if (getcwd(dir.data(), dir.size()) == nullptr) return "/";
  dir.resize(std::char_traits<char>::length(dir.c_str()));
  return dir;
}

// Absolute, without a trailing slash (but "/" stays "/").
std::string NormaliseRoot(const std::string& given) {
  std::string root;
  if (given.empty() || given[0] != '/') root = HostCwd();
  if (!given.empty()) {
    if (!root.empty()) root += '/';
    root += given;
  }
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

EntryInfo InfoOf(const struct stat& st) {
  EntryInfo info;
  info.directory = S_ISDIR(st.st_mode);
  info.regular = S_ISREG(st.st_mode);
  info.read_only = (st.st_mode & S_IWUSR) == 0;
  info.executable = (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
  info.size = info.directory ? 0 : static_cast<uint32_t>(std::min<off_t>(st.st_size, UINT32_MAX));
  info.modified = st.st_mtime;
  info.identity = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  return info;
}

// A regular file, made blocking again: a disk file never waits, and its reads and writes
// are whole.
bool IsRegularFile(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

class LocalFile : public DriveFile {
 public:
  explicit LocalFile(int fd) : fd_(fd) {}
  ~LocalFile() override {
    if (fd_ >= 0) close(fd_);
  }

  uint16_t Read(void* buffer, uint16_t count, uint16_t& done) override {
    char* bytes = static_cast<char*>(buffer);
    done = 0;
    while (done < count) {
      const ssize_t n = read(fd_, bytes + done, count - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return ErrnoToDos(errno);
      if (n == 0) break;  // end of file: a short read, no error
      done = static_cast<uint16_t>(done + n);
    }
    if (done > 0) at_end_ = false;
    return 0;
  }

  uint16_t Write(const void* buffer, uint16_t count, uint16_t& done) override {
    const char* bytes = static_cast<const char*>(buffer);
    done = 0;
    // From the end of the file the write goes to the end as it is at this moment, whole,
    // however another program appended meanwhile.
    const int flags = at_end_ ? fcntl(fd_, F_GETFL) : -1;
    const bool appending = flags >= 0 && fcntl(fd_, F_SETFL, flags | O_APPEND) == 0;
    const uint16_t err = WriteAll(bytes, count, done);
    if (appending) fcntl(fd_, F_SETFL, flags);
    return err;
  }

  uint16_t Seek(int32_t offset, uint8_t origin, uint32_t& position) override {
    const int whence = origin == kSeekStart     ? SEEK_SET
                       : origin == kSeekCurrent ? SEEK_CUR
                                                : SEEK_END;
    const off_t pos = lseek(fd_, offset, whence);
    // Before the start of the file: refused (DOS would wrap to a position near 4 GiB).
    if (pos < 0) return errno == EINVAL ? kErrInvalidFunction : ErrnoToDos(errno);
    position = static_cast<uint32_t>(std::min<off_t>(pos, UINT32_MAX));
    struct stat st {};
    at_end_ = fstat(fd_, &st) == 0 && pos == st.st_size;
    return 0;
  }

  uint16_t Truncate() override {
    const off_t pos = lseek(fd_, 0, SEEK_CUR);
    if (pos < 0 || ftruncate(fd_, pos) != 0) return ErrnoToDos(errno);
    at_end_ = true;
    return 0;
  }

  uint16_t Info(EntryInfo& info) override {
    struct stat st {};
    if (fstat(fd_, &st) != 0) return ErrnoToDos(errno);
    info = InfoOf(st);
    return 0;
  }

  uint16_t SetModified(time_t modified) override {
    struct timespec times[2] = {};
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = modified;
    if (futimens(fd_, times) != 0) return ErrnoToDos(errno);
    return 0;
  }

  uint16_t Close() override {
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0 && errno != EINTR) return ErrnoToDos(errno);
    return 0;
  }

 private:
  uint16_t WriteAll(const char* bytes, uint16_t count, uint16_t& done) {
    while (done < count) {
      const ssize_t n = write(fd_, bytes + done, count - done);
      if (n < 0 && errno == EINTR) continue;
      // A full disk is a short write, as DOS reports it; the caller sees done < count.
      if (n < 0 && (errno == ENOSPC || errno == EFBIG || errno == EDQUOT)) break;
      if (n < 0) return ErrnoToDos(errno);
      if (n == 0) break;
      done = static_cast<uint16_t>(done + n);
    }
    return 0;
  }

  int fd_;
  // The last seek came to the end of the file: what is written now is appended.
  bool at_end_ = false;
};

// Programs are host executables (Exec runs host programs), so a file created under a
// program's name can be run as one: copying a package keeps its programs runnable.
bool RunnableName(const std::string& path) {
  if (path.size() < 4) return false;
  std::string ext = path.substr(path.size() - 4);
  for (char& c : ext) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return ext == ".EXE" || ext == ".COM";
}

}  // namespace

LocalDrive::LocalDrive(const std::string& root) : root_(NormaliseRoot(root)) {}

LocalDrive& LocalDrive::HostFiles() {
  static LocalDrive drive{HostFilesTag{}};
  return drive;
}

std::string LocalDrive::HostPath(const std::string& path) const {
  if (root_.empty() || path.empty()) return root_.empty() ? path : root_;
  return root_.back() == '/' ? root_ + path : root_ + "/" + path;
}

uint16_t LocalDrive::Stat(const std::string& path, EntryInfo& info) {
  struct stat st {};
  if (stat(HostPath(path).c_str(), &st) != 0) return ErrnoToDos(errno);
  info = InfoOf(st);
  return 0;
}

uint16_t LocalDrive::List(const std::string& dir, std::vector<std::string>& names) {
  names.clear();
  DIR* d = opendir(HostPath(dir).c_str());
  if (d == nullptr) return errno == ENOENT ? kErrPathNotFound : ErrnoToDos(errno);
  while (const dirent* e = readdir(d)) {
    const std::string_view n = e->d_name;
    if (n != "." && n != "..") names.emplace_back(n);
  }
  closedir(d);
  return 0;
}

uint16_t LocalDrive::Open(const std::string& path, uint8_t access,
                          std::unique_ptr<DriveFile>& file) {
  const int flags = access == kOpenRead ? O_RDONLY : access == kOpenWrite ? O_WRONLY : O_RDWR;
  // Without blocking, so a FIFO or a device under a file's name cannot hold the open;
  // only a regular file is a file (anything else is not found, as DOS has no such
  // thing on a disk).
  const int fd = open(HostPath(path).c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return errno == ENXIO ? kErrFileNotFound : ErrnoToDos(errno);
  if (!IsRegularFile(fd)) {
    close(fd);
    return kErrFileNotFound;
  }
  file = std::make_unique<LocalFile>(fd);
  return 0;
}

uint16_t LocalDrive::Create(const std::string& path, bool read_only,
                            std::unique_ptr<DriveFile>& file) {
  const bool runnable = RunnableName(path);
  const mode_t perms = (read_only ? 0444 : 0666) | (runnable ? 0111 : 0);
  // Emptied only once it is known to be a regular file: a device or FIFO under the name
  // is refused untouched.
  const int fd =
      open(HostPath(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, perms);
  if (fd < 0) return errno == ENOENT ? kErrPathNotFound : ErrnoToDos(errno);
  if (!IsRegularFile(fd) || ftruncate(fd, 0) != 0) {
    close(fd);
    return kErrAccessDenied;
  }
  // A file that was there keeps its permissions through O_CREAT: take the write ones
  // away, and let a program replaced by a copy run where it can be read.
  struct stat st {};
  if ((read_only || runnable) && fstat(fd, &st) == 0) {
    mode_t kept = st.st_mode & 07777;
    if (read_only) kept &= 07555;
    if (runnable) kept |= (kept & 0444) >> 2;
    if (kept != (st.st_mode & 07777)) fchmod(fd, kept);
  }
  file = std::make_unique<LocalFile>(fd);
  return 0;
}

uint16_t LocalDrive::Delete(const std::string& path) {
  if (unlink(HostPath(path).c_str()) != 0) return ErrnoToDos(errno);
  return 0;
}

uint16_t LocalDrive::Rename(const std::string& from, const std::string& to) {
  if (rename(HostPath(from).c_str(), HostPath(to).c_str()) != 0) {
    return errno == ENOENT ? kErrPathNotFound : ErrnoToDos(errno);
  }
  return 0;
}

uint16_t LocalDrive::SetReadOnly(const std::string& path, bool read_only) {
  const std::string host = HostPath(path);
  struct stat st {};
  if (stat(host.c_str(), &st) != 0) return ErrnoToDos(errno);
  mode_t mode = st.st_mode & 07777;
  if (read_only) {
    mode &= static_cast<mode_t>(~0222);
  } else {
    mode |= S_IWUSR;
  }
  if (chmod(host.c_str(), mode) != 0) return ErrnoToDos(errno);
  return 0;
}

uint16_t LocalDrive::MakeDirectory(const std::string& path) {
  if (mkdir(HostPath(path).c_str(), 0777) != 0) {
    return errno == ENOENT ? kErrPathNotFound : ErrnoToDos(errno);
  }
  return 0;
}

uint16_t LocalDrive::RemoveDirectory(const std::string& path) {
  if (rmdir(HostPath(path).c_str()) != 0) return ErrnoToDos(errno);
  return 0;
}

}  // namespace pc::dos
