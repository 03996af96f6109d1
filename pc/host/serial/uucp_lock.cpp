#include "pc/host/serial/uucp_lock.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace pc::host {
namespace {

constexpr std::string_view kDevPrefix = "/dev/";

bool WritableDirectory(const char* path) {
  struct stat st {};
  return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode) && ::access(path, W_OK) == 0;
}

}  // namespace

std::string SystemLockDirectory() {
  for (const char* dir : {"/run/lock", "/var/lock"}) {
    if (WritableDirectory(dir)) return dir;
  }
  return {};
}

std::string LockFileName(const std::string& device_path) {
  std::string name = device_path;
  if (char* real = ::realpath(device_path.c_str(), nullptr)) {
    name = real;
    std::free(real);
  }
  if (name.compare(0, kDevPrefix.size(), kDevPrefix) == 0) {
    name.erase(0, kDevPrefix.size());
  } else if (const size_t slash = name.rfind('/'); slash != std::string::npos) {
    name.erase(0, slash + 1);
  }
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return "LCK.." + name;
}

bool UucpLock::Take(const std::string& lock_directory, const std::string& device_path,
                    std::string& why) {
  lock_.Release();
  if (lock_directory.empty()) return true;
  return lock_.Take(lock_directory + "/" + LockFileName(device_path), why);
}

void UucpLock::Release() {
  lock_.Release();
}

}  // namespace pc::host
