// Boot-time state of our DOS, its drives and file stamp conversion.
#include "pc/dos/dos_internal.h"
#include "pc/dos/dos_state.h"

namespace pc::dos {

DosState& dos_state() {
  static DosState state;
  return state;
}

void ResetDos(const PcConfig& config) {
  DosState& s = dos_state();
  // Files left open by an earlier run of the machine go back to the host as their
  // handles go.
  s = {};
  for (int d = 0; d < kDriveCount; ++d) {
    // C: is always there: the host's current directory unless given.
    if (config.drives[d].empty() && d != kDriveC) continue;
    s.local_drives[d] = std::make_unique<LocalDrive>(config.drives[d]);
    s.drives[d] = s.local_drives[d].get();
  }
  s.handles[kStdIn].kind = HandleKind::kConsoleIn;
  s.handles[kStdIn].access = kOpenRead;
  s.handles[kStdOut].kind = HandleKind::kConsoleOut;
  s.handles[kStdOut].access = kOpenWrite;
  s.handles[kStdErr].kind = HandleKind::kConsoleErr;
  s.handles[kStdErr].access = kOpenWrite;
  s.ctrl_break = false;
}

void ServicePoint() {
  machine().Service();
}

void MountDrive(uint8_t drive, Drive* mounted) {
  if (drive < kDriveCount) dos_state().drives[drive] = mounted;
}

uint8_t AttributesOf(std::string_view name, const EntryInfo& info) {
  uint8_t attributes = 0;
  if (info.directory) {
    attributes |= kAttrDirectory;
  } else {
    attributes |= kAttrArchive;
  }
  // DOS has only a read-only bit: a host file without write permission for the user.
  if (info.read_only) attributes |= kAttrReadOnly;
  // Dot-files are what the host hides from a listing.
  if (name.size() > 1 && name[0] == '.' && name != "..") {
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
