#include "dorvlog2adif/station_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "dorv777/station/settings.h"
#include "dorvlog2adif/adif_values.h"

namespace dorvlog {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

std::string StationDirectory() {
  if (const std::string station = Environment("DORV_STATION"); !station.empty()) return station;
  if (const std::string data = Environment("XDG_DATA_HOME"); !data.empty())
    return data + "/dorv777";
  return Environment("HOME") + "/.local/share/dorv777";
}

std::string StationLogPath() {
  return StationDirectory() + "/USERDATA/DORV.LOG";
}

bool ReadFile(const std::string& path, std::string& text, std::string& reason, long offset) {
  text.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  if (ok && !S_ISREG(st.st_mode)) {
    reason = S_ISDIR(st.st_mode) ? "is a directory" : "is not a regular file";
    ::close(fd);
    return false;
  }
  char buffer[1 << 14];
  off_t at = offset;
  while (ok) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    text.append(buffer, static_cast<std::size_t>(n));
    at += n;
  }
  if (!ok) reason = std::strerror(errno);
  ::close(fd);
  return ok;
}

std::optional<std::string> StationCall(const std::string& station_directory) {
  // DORV777.CFG is the program's StationSettings record byte for byte.
  static_assert(std::is_trivially_copyable_v<dorv::StationSettings>);
  std::string record, reason;
  if (!ReadFile(station_directory + "/DORV777.CFG", record, reason) ||
      record.size() < dorv::kSetupRecordSize) {
    return std::nullopt;
  }
  dorv::StationSettings settings;
  std::memcpy(&settings, record.data(), dorv::kSetupRecordSize);
  return NormalCall(settings.StationCall.view());
}

}  // namespace dorvlog
