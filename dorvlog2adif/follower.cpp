#include "dorvlog2adif/follower.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "dorvlog2adif/adif_values.h"
#include "dorvlog2adif/logged_adif_message.h"
#include "dorvlog2adif/record_options.h"
#include "dorvlog2adif/rigctld_client.h"
#include "dorvlog2adif/station_files.h"

namespace dorvlog {
namespace {

constexpr const char* kProgram = "dorvlog-follow";

bool WriteAll(int fd, std::string_view data, std::string& reason) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      reason = n < 0 ? std::strerror(errno) : "nothing written";
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool IsCw(std::string_view mode) {
  return mode == "CW" || mode == "CWR";
}

}  // namespace

void Say(const std::string& text) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%SZ", &utc);
  std::fprintf(stderr, "%s: %s %s\n", kProgram, stamp, text.c_str());
}

LogFollower::LogFollower(FollowSettings settings) : settings_(std::move(settings)) {}

void LogFollower::Start() {
  const std::string position_path = settings_.adif_path + ".pos";
  std::string text, reason;
  struct stat log {};
  const uint64_t log_size =
      ::stat(settings_.log_path.c_str(), &log) == 0 ? static_cast<uint64_t>(log.st_size) : 0;
  if (ReadFile(position_path, text, reason)) {
    char* end = nullptr;
    const unsigned long long kept = std::strtoull(text.c_str(), &end, 10);
    if (end == text.c_str() || (*end != '\n' && *end != '\0')) {
      Say(position_path + " holds no position; following " + settings_.log_path + " from its end");
      read_to_ = log_size;
    } else if (kept > log_size) {
      Say(settings_.log_path + " is shorter than the position in " + position_path +
          ": a new log, taken from its start");
      read_to_ = 0;
    } else {
      read_to_ = kept;
    }
  } else {
    read_to_ = settings_.from_start ? 0 : log_size;
  }
  written_to_ = read_to_;
  SavePosition();
  TakeLines(false);
  WriteWaiting();
}

void LogFollower::Poll() {
  TakeLines(true);
  WriteWaiting();
}

void LogFollower::TakeLines(bool ask_rig) {
  std::string text, reason;
  if (!ReadFile(settings_.log_path, text, reason, static_cast<long>(read_to_))) {
    // No log yet is the usual state before the first contact.
    if (errno != ENOENT && reason != last_log_failure_)
      Say("cannot read " + settings_.log_path + ": " + reason);
    last_log_failure_ = reason;
    return;
  }
  last_log_failure_.clear();
  struct stat log {};
  if (text.empty() && ::stat(settings_.log_path.c_str(), &log) == 0 &&
      static_cast<uint64_t>(log.st_size) < read_to_) {
    // The log was deleted or cut and begun again: every line of it is a new contact.
    Say(settings_.log_path + " is shorter than before: a new log, taken from its start");
    for (Pending& waiting : pending_) waiting.end = 0;
    read_to_ = written_to_ = 0;
    if (!ReadFile(settings_.log_path, text, reason)) return;
  }
  const uint64_t base = read_to_;
  std::string_view rest = text;
  while (const std::optional<std::string_view> line = TakeLine(rest, true)) {
    const uint64_t at = read_to_;
    read_to_ = base + (text.size() - rest.size());
    if (const std::optional<Contact> contact = ParseLogLine(*line)) {
      pending_.push_back({read_to_, Record(*contact, ask_rig)});
    } else {
      Say(settings_.log_path + " at byte " + std::to_string(at) +
          ": not a contact line, not taken");
    }
  }
}

std::string LogFollower::Record(const Contact& contact, bool ask_rig) {
  RecordExtras extras = settings_.extras;
  if (!settings_.call_given) {
    const std::optional<std::string> call = StationCall(StationDirectory());
    extras.station_call = call.value_or("");
    if (!call)
      Say("no Station Call in " + StationDirectory() + "/DORV777.CFG: no STATION_CALLSIGN for " +
          contact.call);
  }
  const std::string fallback =
      extras.freq_hz ? "FREQ " + MegahertzText(*extras.freq_hz) + " as given" : "no FREQ";
  if (!settings_.rig_host.empty() && ask_rig) {
    const RigReading rig =
        ReadRig(settings_.rig_host, settings_.rig_port, settings_.rig_timeout_ms);
    const std::string rig_name = "rig " + settings_.rig_host + ":" + settings_.rig_port;
    if (rig.hz == 0) {
      Say(rig_name + ": " + (rig.reason.empty() ? "no frequency" : rig.reason) + "; " + fallback +
          " for " + contact.call);
    } else if (BandOf(rig.hz).empty()) {
      Say(rig_name + " is on " + MegahertzText(rig.hz) + " MHz, in no amateur band; " + fallback +
          " for " + contact.call);
    } else {
      extras.freq_hz = rig.hz;
      extras.band.clear();
      if (IsCw(rig.mode) != (contact.mode_word == "CW   "))
        Say(rig_name + " is in " + rig.mode + " for a " + contact.mode_word + " contact with " +
            contact.call + "; the record has the log's mode");
    }
  } else if (!settings_.rig_host.empty()) {
    Say(contact.call + " was logged before following began: " + fallback);
  }
  return AdifRecord(contact, extras);
}

void LogFollower::WriteWaiting() {
  bool moved = false;
  while (!pending_.empty()) {
    std::string reason;
    if (!Append(pending_.front().record, reason)) {
      if (reason != last_write_failure_)
        Say("cannot write " + settings_.adif_path + ": " + reason + "; " +
            std::to_string(pending_.size()) + " contact(s) wait and are tried again");
      last_write_failure_ = reason;
      break;
    }
    if (!last_write_failure_.empty()) Say(settings_.adif_path + " written again");
    last_write_failure_.clear();
    if (settings_.udp_fd >= 0) {
      const std::string message =
          LoggedAdifMessage("DORV-777", AdifHeader(kProgram) + pending_.front().record);
      if (!SendDatagram(settings_.udp_fd, message, settings_.udp_wait_ms, reason))
        Say("logger at " + settings_.udp_address + ": " + reason + "; the contact is in " +
            settings_.adif_path + " only");
    }
    written_to_ = pending_.front().end;
    pending_.pop_front();
    moved = true;
  }
  if (moved || (pending_.empty() && written_to_ != read_to_)) {
    if (pending_.empty()) written_to_ = read_to_;
    SavePosition();
  }
}

bool LogFollower::Append(const std::string& record, std::string& reason) {
  const int fd =
      ::open(settings_.adif_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  struct stat st {};
  ::fstat(fd, &st);
  const std::string text = st.st_size == 0 ? AdifHeader(kProgram) + record : record;
  bool ok = WriteAll(fd, text, reason);
  if (ok && ::fsync(fd) != 0) {
    reason = std::strerror(errno);
    ok = false;
  }
  // A record half written would spoil the file for every reader: the file goes back.
  if (!ok && ::ftruncate(fd, st.st_size) != 0)
    reason +=
        std::string(", and the part written could not be taken back: ") + std::strerror(errno);
  ::close(fd);
  return ok;
}

void LogFollower::SavePosition() {
  const std::string path = settings_.adif_path + ".pos";
  const std::string temporary = path + ".new";
  std::string reason;
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool ok = fd >= 0 && WriteAll(fd, std::to_string(written_to_) + "\n", reason) && ::fsync(fd) == 0;
  if (fd < 0 || (!ok && reason.empty())) reason = std::strerror(errno);
  if (fd >= 0) ::close(fd);
  if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
    reason = std::strerror(errno);
    ok = false;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    Say("cannot keep the position in " + path + ": " + reason +
        " (a restart would take contacts again)");
  }
}

}  // namespace dorvlog
