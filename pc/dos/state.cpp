// Boot-time state of our DOS, host error mapping and file stamp conversion.
#include <unistd.h>

#include <cerrno>

#include "pc/dos/dos_internal.h"
#include "pc/dos/dos_state.h"

namespace pc::dos {

DosState& dos_state() {
  static DosState state;
  return state;
}

namespace {

std::string HostCwd() {
  std::string dir(4096, '\0');
  if (getcwd(dir.data(), dir.size()) == nullptr) return "/";
  dir.resize(std::char_traits<char>::length(dir.c_str()));
  return dir;
}

// Absolute, without a trailing slash (but "/" stays "/").
std::string NormaliseRoot(std::string root) {
  if (root.empty()) return root;
  if (root[0] != '/') root = HostCwd() + "/" + root;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

}  // namespace

void ResetDos(const PcConfig& config) {
  DosState& s = dos_state();
  // Files left open by an earlier run of the machine go back to the host.
  for (OpenHandle& h : s.handles) {
    if (h.kind == HandleKind::kFile && h.fd >= 0) close(h.fd);
  }
  s = {};
  for (int d = 0; d < kDriveCount; ++d) s.drive_roots[d] = NormaliseRoot(config.drives[d]);
  if (s.drive_roots[kDriveC].empty()) s.drive_roots[kDriveC] = HostCwd();
  s.handles[kStdIn].kind = HandleKind::kConsoleIn;
  s.handles[kStdIn].access = kOpenRead;
  s.handles[kStdOut].kind = HandleKind::kConsoleOut;
  s.handles[kStdOut].access = kOpenWrite;
  s.handles[kStdErr].kind = HandleKind::kConsoleErr;
  s.handles[kStdErr].access = kOpenWrite;
  s.ctrl_break = false;
}

void ServicePoint() { machine().Service(); }

uint16_t ErrnoToDos(int err) {
  switch (err) {
    case 0:
      return 0;
    case ENOENT:
      return kErrFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kErrPathNotFound;
    case EMFILE:
    case ENFILE:
      return kErrTooManyFiles;
    case EACCES:
    case EPERM:
    case EEXIST:
    case EISDIR:
    case ENOTEMPTY:
    case EBUSY:
    case ETXTBSY:
      return kErrAccessDenied;
    case EBADF:
      return kErrInvalidHandle;
    case ENOMEM:
      return kErrNotEnoughMemory;
    case EXDEV:
      return kErrNotSameDevice;
    case EROFS:
      return kErrWriteProtected;
    case ENXIO:
    case ENODEV:
      return kErrDriveNotReady;
    default:
      return kErrGeneralFailure;  // EIO and whatever else the host may say
  }
}

uint8_t AttributesOf(std::string_view host_name, const struct stat& st) {
  uint8_t attributes = 0;
  if (S_ISDIR(st.st_mode)) {
    attributes |= kAttrDirectory;
  } else {
    attributes |= kAttrArchive;
  }
  if (HostReadOnly(st)) attributes |= kAttrReadOnly;
  // Dot-files are what the host hides from a listing.
  if (host_name.size() > 1 && host_name[0] == '.' && host_name != "..") {
    attributes |= kAttrHidden;
  }
  return attributes;
}

void DosStampFromTime(time_t t, uint16_t& time, uint16_t& date) {
  struct tm tm {};
  if (localtime_r(&t, &tm) == nullptr || tm.tm_year < 80) {
    time = 0;
    date = (1 << 5) | 1;  // 1 January 1980, the earliest DOS knows
    return;
  }
  if (tm.tm_year > 80 + 127) {
    time = static_cast<uint16_t>((23 << 11) | (59 << 5) | 29);
    date = static_cast<uint16_t>((127 << 9) | (12 << 5) | 31);
    return;
  }
  time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  date = static_cast<uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

time_t TimeFromDosStamp(uint16_t time, uint16_t date) {
  struct tm tm {};
  tm.tm_year = 80 + (date >> 9);
  tm.tm_mon = ((date >> 5) & 0x0F) - 1;
  tm.tm_mday = date & 0x1F;
  tm.tm_hour = time >> 11;
  tm.tm_min = (time >> 5) & 0x3F;
  tm.tm_sec = (time & 0x1F) * 2;
  tm.tm_isdst = -1;
  return mktime(&tm);
}

}  // namespace pc::dos
