#include "pc/host/process/pid_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace pc::host {
namespace {

// The process id a lock file names, or 0 if it names none (empty, damaged). Both the
// ASCII form and the old binary form of four bytes are read.
pid_t LockOwner(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return 0;
  char buf[32] = {};
  const ssize_t n = ::read(fd, buf, sizeof buf - 1);
  ::close(fd);
  if (n == 4 && (buf[0] < ' ' || buf[3] < ' ')) {
    int binary = 0;
    for (int i = 3; i >= 0; --i) binary = binary << 8 | static_cast<unsigned char>(buf[i]);
    return binary > 0 ? binary : 0;
  }
  if (n <= 0) return 0;
  char* end = nullptr;
  const long pid = std::strtol(buf, &end, 10);
  return pid > 0 && pid <= INT_MAX ? static_cast<pid_t>(pid) : 0;
}

bool ProcessAlive(pid_t pid) {
  return ::kill(pid, 0) == 0 || errno == EPERM;
}

std::string ProcessName(pid_t pid) {
  const std::string comm = "/proc/" + std::to_string(pid) + "/comm";
  FILE* f = std::fopen(comm.c_str(), "re");
  if (f == nullptr) return {};
  char name[64] = {};
  const bool read = std::fgets(name, sizeof name, f) != nullptr;
  std::fclose(f);
  if (!read) return {};
  std::string text(name);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// Creates the lock file with our process id; false if it exists already.
bool CreateLock(const std::string& path, std::string& why) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (errno != EEXIST) why = "cannot create the lock file " + path;
    return false;
  }
  char text[16];
  const int n = std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(::getpid()));
  const bool written = ::write(fd, text, static_cast<size_t>(n)) == n;
  ::close(fd);
  if (!written) {
    ::unlink(path.c_str());
    why = "cannot write the lock file " + path;
    return false;
  }
  return true;
}

}  // namespace

bool PidLock::Take(const std::string& path, std::string& why) {
  Release();
  // Twice at most: once more after a stale lock is removed.
  for (int attempt = 0; attempt < 2; ++attempt) {
    why.clear();
    if (CreateLock(path, why)) {
      path_ = path;
      return true;
    }
    if (!why.empty()) return false;
    const pid_t owner = LockOwner(path);
    if (owner > 0 && ProcessAlive(owner)) {
      const std::string name = ProcessName(owner);
      why = "locked by " + (name.empty() ? std::string("another program") : name) + " (process " +
            std::to_string(owner) + ")";
      return false;
    }
    ::unlink(path.c_str());  // stale: its process is gone
  }
  why = "locked by another program";
  return false;
}

void PidLock::Release() {
  if (path_.empty()) return;
  if (LockOwner(path_) == ::getpid()) ::unlink(path_.c_str());
  path_.clear();
}

}  // namespace pc::host
