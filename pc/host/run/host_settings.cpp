#include "pc/host/run/host_settings.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>

#include "pc/host/run/port_advice.h"
#include "pc/host/serial/line_kinds.h"

namespace pc::host {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string Value(const GetEnv& get_env, const std::string& name) {
  const char* v = get_env(name.c_str());
  return v != nullptr ? std::string(v) : std::string();
}

// A value as a warning quotes it: one line of printable text, whatever the variable
// holds (a control byte could drive the terminal, a line feed split the warning).
std::string Quoted(std::string_view v) {
  std::string text = "\"";
  for (char c : v) {
    const auto b = static_cast<unsigned char>(c);
    text.push_back(b >= 0x20 && b < 0x7F ? c : '?');
  }
  return text + "\"";
}

// A whole decimal number, or a warning naming the variable.
std::optional<uint32_t> Number(const std::string& name, const std::string& v,
                               std::vector<std::string>& warnings) {
  uint32_t n = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (ec == std::errc() && end == v.data() + v.size()) return n;
  warnings.push_back(name + ": " + Quoted(v) + " is not a number");
  return std::nullopt;
}

constexpr std::string_view kWavFilePrefix = "file:";

void ReadSound(const GetEnv& get_env, HostSettings& s) {
  const std::string raw = Value(get_env, "DORV_SOUND");
  const std::string v = Lower(raw);
  if (v.empty() || v == "auto") {
    s.sound.mode = SoundMode::kAuto;
  } else if (v == "audio") {
    s.sound.mode = SoundMode::kAudio;
  } else if (v == "bell") {
    s.sound.mode = SoundMode::kBell;
  } else if (v == "off") {
    s.sound.mode = SoundMode::kOff;
  } else if (v.starts_with(kWavFilePrefix) && raw.size() > kWavFilePrefix.size()) {
    s.sound.mode = SoundMode::kFile;
    s.sound.wav_path = raw.substr(kWavFilePrefix.size());
  } else {
    s.errors.push_back("DORV_SOUND: " + Quoted(raw) +
                       " is not auto, audio, bell, off or file:PATH");
  }
  const std::string bell = Value(get_env, "DORV_BELL");
  const std::string b = Lower(bell);
  if (b.empty() || b == "bel") {
    s.sound.bell = BellKind::kAudible;
  } else if (b == "flash") {
    s.sound.bell = BellKind::kVisible;
  } else if (b == "off") {
    s.sound.bell = BellKind::kOff;
  } else {
    s.errors.push_back("DORV_BELL: " + Quoted(bell) + " is not bel, flash or off");
  }
}

constexpr const char* kRawTcpWarning =
    "a raw TCP port has no modem lines: CTS is taken as on, so nothing holds the sending "
    "back when the unit's buffer is full; rfc2217:// carries CTS";

}  // namespace

HostSettings ReadHostSettings(const GetEnv& get_env, const HostFacts& facts) {
  HostSettings s;
  // Only a program that brings the stand-in has it on COM1 unasked; the others (CONFIGDO)
  // would otherwise refuse a line nobody asked for at every start.
  if (FindLineKind("sim") == nullptr) s.com[0] = "none";
  for (size_t i = 0; i < s.com.size(); ++i) {
    const std::string name = "DORV_COM" + std::to_string(i + 1);
    const std::string v = Value(get_env, name);
    if (v.empty()) continue;
    const std::string lower = Lower(v);
    const bool kind = lower == "sim" || lower == "none" || FindLineKind(lower) != nullptr;
    s.com[i] = kind ? lower : v;
  }
  for (size_t i = 0; i < s.com_irq.size(); ++i) {
    const std::string name = "DORV_COM" + std::to_string(i + 1) + "_IRQ";
    const std::string v = Value(get_env, name);
    if (v.empty()) continue;
    if (v.size() == 1 && v[0] >= '2' && v[0] <= '7') {
      s.com_irq[i] = v[0] - '0';
    } else {
      s.warnings.push_back(name + ": " + Quoted(v) + " is not an IRQ from 2 to 7");
    }
  }
  for (size_t i = 0; i < s.lpt.size(); ++i) {
    const std::string v = Value(get_env, "DORV_LPT" + std::to_string(i + 1));
    s.lpt[i] = Lower(v) == "none" ? std::string() : v;
  }
  for (size_t i = 0; i < s.drives.size(); ++i) {
    s.drives[i] = Value(get_env, std::string("DORV_DRIVE_") + static_cast<char>('A' + i));
  }
  if (s.drives[2].empty()) s.drives[2] = facts.start_directory;

  s.adapter = facts.terminal_has_colours ? Adapter::kVga : Adapter::kMda;
  if (const std::string v = Lower(Value(get_env, "DORV_DISPLAY")); !v.empty()) {
    if (v == "vga") {
      s.adapter = Adapter::kVga;
    } else if (v == "ega") {
      s.adapter = Adapter::kEga;
    } else if (v == "cga") {
      s.adapter = Adapter::kCga;
    } else if (v == "mda") {
      s.adapter = Adapter::kMda;
    } else {
      s.warnings.push_back("DORV_DISPLAY: " + Quoted(v) + " is not vga, ega, cga or mda");
    }
  }
  if (const std::string v = Lower(Value(get_env, "DORV_MOUSE")); !v.empty()) {
    if (v == "on") {
      s.mouse = true;
    } else if (v == "off") {
      s.mouse = false;
    } else {
      s.warnings.push_back("DORV_MOUSE: " + Quoted(v) + " is not on or off");
    }
  }

  s.comspec = Value(get_env, "COMSPEC");
  if (s.comspec.empty()) s.comspec = Value(get_env, "SHELL");
  if (s.comspec.empty()) s.comspec = "/bin/sh";

  // POSIX counts hours west of UTC: an hour ahead is UTC-1.
  const long west_h = -(facts.utc_offset_s + (facts.utc_offset_s >= 0 ? 1800 : -1800)) / 3600;
  s.tz = "UTC" + std::to_string(west_h);

  s.sim_seed = facts.time_seed;
  if (const std::string v = Value(get_env, "DORV_SIM_SEED"); !v.empty()) {
    s.sim_seed = Number("DORV_SIM_SEED", v, s.warnings).value_or(s.sim_seed);
  }
  s.sim_quiet = Value(get_env, "DORV_SIM_QUIET") == "1";
  if (const std::string v = Value(get_env, "DORV_SIM_FIRST_CALL_S"); !v.empty()) {
    s.sim_first_call_s = Number("DORV_SIM_FIRST_CALL_S", v, s.warnings);
  }
  ReadSound(get_env, s);
  return s;
}

void OpenHostDevices(const HostSettings& settings, std::string_view program, FILE* err,
                     HostDevices& devices, PcConfig& config) {
  const auto refuse = [&](const std::string& what, const std::string& why) {
    if (err == nullptr) return;
    std::fprintf(err, "%.*s: %s: %s\n", static_cast<int>(program.size()), program.data(),
                 what.c_str(), why.c_str());
    std::fflush(err);
  };
  const SimSettings sim{settings.sim_seed, settings.sim_quiet, settings.sim_first_call_s};
  for (size_t i = 0; i < settings.com.size(); ++i) {
    const std::string& what = settings.com[i];
    config.com[i] = nullptr;
    config.com_irq[i] = settings.com_irq[i];
    config.com_name[i].clear();
    devices.ttys[i] = nullptr;
    devices.remotes[i] = nullptr;
    std::string why_not_address;
    devices.com_refused[i] = false;
    devices.lines[i].reset();
    if (what == "none") continue;
    if (const LineFactory* make = FindLineKind(what)) {
      devices.lines[i] = (*make)(sim);
      config.com_name[i] = what == "sim" ? "built-in TONO stand-in" : what;
    } else if (what == "sim") {
      refuse(what, "this program has no unit stand-in");
      continue;
    } else if (NetworkAddress address;
               ParseNetworkAddress(what, address, why_not_address) != AddressParse::kNotNetwork) {
      const std::string variable = "DORV_COM" + std::to_string(i + 1);
      auto remote = std::make_unique<NetworkLine>();
      // A malformed address is refused as a refused connection is, with what to write.
      std::string why = why_not_address;
      if (why.empty()) remote->Open(address, why);
      if (!remote->IsOpen()) {
        refuse(variable + "=" + what, RemotePortAdvice(variable, address, why));
        devices.com_refused[i] = true;
        continue;
      }
      if (address.kind == NetworkAddress::Kind::kTcp) refuse(variable + "=" + what, kRawTcpWarning);
      devices.remotes[i] = remote.get();
      devices.lines[i] = std::move(remote);
      config.com_name[i] = what + (address.kind == NetworkAddress::Kind::kTcp
                                       ? " (network port, raw TCP: no modem lines)"
                                       : " (network port, RFC 2217)");
    } else {
      auto tty = std::make_unique<SerialTty>();
      std::string why;
      if (!tty->Open(what, why)) {
        const std::string variable = "DORV_COM" + std::to_string(i + 1);
        refuse(variable + "=" + what, PortAdvice(variable, what, why, LookAtHostPorts(what)));
        devices.com_refused[i] = true;
        continue;
      }
      devices.ttys[i] = tty.get();
      devices.lines[i] = std::move(tty);
      config.com_name[i] = what;
    }
    config.com[i] = devices.lines[i].get();
  }
  for (size_t i = 0; i < settings.lpt.size(); ++i) {
    config.lpt[i] = nullptr;
    devices.printers[i].reset();
    if (settings.lpt[i].empty()) continue;
    auto sink = std::make_unique<HostPrinterSink>();
    std::string why;
    if (!sink->Open(settings.lpt[i], why)) {
      refuse(settings.lpt[i], why);
      continue;
    }
    devices.printers[i] = std::move(sink);
    config.lpt[i] = devices.printers[i].get();
  }
  for (size_t i = 0; i < settings.drives.size(); ++i) {
    config.drives[i].clear();
    const std::string& dir = settings.drives[i];
    if (dir.empty()) continue;
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) {
      refuse(std::string("drive ") + static_cast<char>('A' + i) + ": " + dir,
             errno == ENOENT ? "does not exist" : OpenFailureReason(errno));
      continue;
    }
    if (!S_ISDIR(st.st_mode)) {
      refuse(std::string("drive ") + static_cast<char>('A' + i) + ": " + dir, "not a directory");
      continue;
    }
    config.drives[i] = dir;
  }
  config.adapter = settings.adapter;
  config.mouse = settings.mouse;
  config.environment["COMSPEC"] = settings.comspec;
  if (!settings.tz.empty()) config.environment["TZ"] = settings.tz;
}

}  // namespace pc::host
