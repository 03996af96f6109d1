#include "pc/host/run/run.h"

#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "pc/boot/pc.h"
#include "pc/host/process/host_clock.h"
#include "pc/host/process/pid_lock.h"
#include "pc/host/process/signals.h"
#include "pc/host/run/host_settings.h"
#include "pc/host/sound/host_sound.h"
#include "pc/host/terminal/standard_streams.h"
#include "pc/host/terminal/user_terminal.h"
#include "pc/rt/exit.h"
#include "pc/rt/host_notice.h"

namespace pc::host {
namespace {

// The program's name as the user knows it: the file name without its extension
// (DORV777.EXE speaks as DORV777).
std::string ProgramName() {
  std::string name = program_invocation_short_name;
  if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

std::string StartDirectory() {
  std::string dir(4096, '\0');
  if (::getcwd(dir.data(), dir.size()) == nullptr) return ".";
  dir.resize(std::char_traits<char>::length(dir.c_str()));
  return dir;
}

uint32_t TimeSeed() {
  struct timespec ts {};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<uint32_t>(ts.tv_sec) * 2654435761u ^ static_cast<uint32_t>(ts.tv_nsec);
}

long UtcOffsetNow() {
  const time_t now = std::time(nullptr);
  struct tm local {};
  return localtime_r(&now, &local) != nullptr ? local.tm_gmtoff : 0;
}

HostConsole* g_console = nullptr;

// The start directory's lock, and its path where a fatal signal's handler finds it.
PidLock g_directory_lock;
char g_directory_lock_path[4096] = {};

void ReleaseDirectoryLock() {
  g_directory_lock.Release();
  g_directory_lock_path[0] = '\0';
}

void EmergencyRestore() {
  EmergencyRestorePorts();
  if (g_directory_lock_path[0] != '\0') ::unlink(g_directory_lock_path);
}

// Takes the start directory's lock; false (told on standard error) when another
// program holds it. A directory we may not write in takes no lock: no program of ours
// writes its files there either.
bool TakeDirectoryLock(const std::string& program, const std::string& directory, const char* name) {
  if (::access(directory.c_str(), W_OK) != 0) return true;
  const std::string path = directory + "/" + name;
  std::string why;
  if (!g_directory_lock.Take(path, why)) {
    std::fprintf(stderr, "%s: %s is in use, %s; one %s at a time runs in a directory\n",
                 program.c_str(), directory.c_str(), why.c_str(), program.c_str());
    return false;
  }
  if (path.size() < sizeof g_directory_lock_path) {
    path.copy(g_directory_lock_path, path.size());
    g_directory_lock_path[path.size()] = '\0';
  }
  return true;
}

// The end of a full-screen program on a terminal it cannot draw on.
constexpr int kCannotDrawExitCode = 1;
// The end of a program whose sound setting is not one it knows.
constexpr int kBadSettingExitCode = 2;

// Everything the run owns, given back on every way out.
struct Run {
  HostClock clock;
  HostDevices devices;
  PcConfig config;
};

void GiveBack(Terminal& term, HostConsole& console, bool lazy) {
  const bool lazy_screen = lazy && term.ScreenUp();
  if (lazy_screen) term.RenderNow();
  const std::string screen_text = lazy_screen ? term.ScreenText() : std::string();
  term.Close();
  // A screen that came up only when the program drew on it leaves its text behind, as
  // DOS leaves the screen to the next program.
  if (!screen_text.empty()) std::fwrite(screen_text.data(), 1, screen_text.size(), stdout);
  std::fflush(stdout);
  console.FlushPending();
}

void CloseLines(HostDevices& devices) {
  for (SerialTty* tty : devices.ttys) {
    if (tty != nullptr) tty->Close();
  }
  for (NetworkLine* remote : devices.remotes) {
    if (remote != nullptr) remote->Close();
  }
}

// A network port's news, as a serial device's: on the message line at once, and on
// standard error after the screen is given back; a note on standard error only.
void WatchNetworkLine(NetworkLine& remote, int com, const std::string& program) {
  const std::string port = "COM" + std::to_string(com) + " ";
  const auto say = [program](const std::string& name, const std::string& text) {
    if (g_console != nullptr) g_console->WriteStderr(program + ": " + name + ": " + text + "\n");
  };
  remote.on_gone = [port, say](const std::string& name, const std::string& why) {
    pc::rt::PostHostNotice(port + "connection lost: " + name);
    say(name, why);
  };
  remote.on_back = [port, say](const std::string& name) {
    pc::rt::PostHostNotice(port + "connection is back: " + name);
    say(name, "back");
  };
  remote.on_report = [port, say](const std::string& name, const std::string& text, bool problem) {
    if (problem) pc::rt::PostHostNotice(port + text + ": " + name);
    say(name, text);
  };
}

// A port the program cannot do without failed to open: the program's last line and exit
// code at once, before the screen is taken; 0 to run on.
int EndForRefusedPort(const ProgramTraits& traits, HostDevices& devices) {
  if (traits.on_port_refused == nullptr) return 0;
  for (size_t i = 0; i < devices.com_refused.size(); ++i) {
    if (!devices.com_refused[i]) continue;
    std::string last_line;
    const int code = traits.on_port_refused(static_cast<int>(i + 1), last_line);
    if (code == 0) continue;
    CloseLines(devices);
    std::fwrite(last_line.data(), 1, last_line.size(), stdout);
    std::fflush(stdout);
    return code;
  }
  return 0;
}

}  // namespace

int RunHostProgram(int (*program_main)(), const ProgramTraits& traits) {
  std::setlocale(LC_ALL, "");
  const std::string program = ProgramName();
  const std::vector<std::string> args(traits.argv != nullptr ? traits.argv + 1 : nullptr,
                                      traits.argv != nullptr ? traits.argv + traits.argc : nullptr);
  if (const auto code =
          AnswerCommandLine(program, args, traits.command_line, ::isatty(STDIN_FILENO) != 0,
                            ::isatty(STDOUT_FILENO) != 0, stdout, stderr)) {
    return *code;
  }
  // The handlers first: from the moment the terminal is raw, every end gives it back.
  SignalHooks hooks;
  hooks.restore_terminal = &Terminal::EmergencyRestore;
  hooks.write_pending_output = &HostConsole::EmergencyFlush;
  hooks.restore_ports = &EmergencyRestore;
  hooks.before_stop = [] { terminal().SuspendForStop(); };
  hooks.after_continue = [] { terminal().ResumeAfterContinue(); };
  InstallSignalHandlers(hooks);
  if (traits.directory_lock != nullptr &&
      !TakeDirectoryLock(program, StartDirectory(), traits.directory_lock)) {
    std::string last_line;
    const int code = traits.on_directory_busy != nullptr ? traits.on_directory_busy(last_line) : 1;
    std::fwrite(last_line.data(), 1, last_line.size(), stdout);
    std::fflush(stdout);
    RemoveSignalHandlers();
    return code;
  }
  // The lock goes with every way out of here.
  struct LockRelease {
    ~LockRelease() { ReleaseDirectoryLock(); }
  } lock_release;
  Terminal& term = terminal();
  term.Open();
  if (traits.full_screen && term.CannotDraw()) {
    // Said before anything of the terminal is taken: waiting blindly helps no one.
    const char* name = std::getenv("TERM");
    std::fprintf(stderr,
                 "%s: the terminal (TERM=%s) cannot place the cursor; run it in a "
                 "full-screen terminal or set TERM to its type\n",
                 program.c_str(), name != nullptr ? name : "");
    term.Close();
    RemoveSignalHandlers();
    return kCannotDrawExitCode;
  }

  HostFacts facts;
  facts.start_directory = StartDirectory();
  facts.terminal_has_colours = !term.IsTerminal() || term.HasColours();
  facts.time_seed = TimeSeed();
  facts.utc_offset_s = UtcOffsetNow();
  const HostSettings settings =
      ReadHostSettings([](const char* name) { return std::getenv(name); }, facts);
  for (const std::string& w : settings.warnings) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), w.c_str());
  }
  if (!settings.errors.empty()) {
    for (const std::string& e : settings.errors) {
      std::fprintf(stderr, "%s: %s\n", program.c_str(), e.c_str());
    }
    term.Close();
    RemoveSignalHandlers();
    return kBadSettingExitCode;
  }

  static Run run;
  run = {};
  OpenHostDevices(settings, program, stderr, run.devices, run.config);
  if (const int code = EndForRefusedPort(traits, run.devices); code != 0) {
    term.Close();
    RemoveSignalHandlers();
    return code;
  }
  static HostSound sound;
  std::vector<std::string> sound_notices;
  const bool visible_bell = settings.sound.bell == BellKind::kVisible;
  sound.Start(
      settings.sound, [visible_bell] { terminal().Bell(visible_bell); }, sound_notices);
  for (const std::string& n : sound_notices) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), n.c_str());
  }
  static HostConsole console(term);
  g_console = &console;
  run.config.console = &console;
  BootPc(&run.clock, run.config);

  Machine& m = machine();
  m.AddHostSource(&signal_source());
  m.AddHostSource(&term);
  devices().speaker.SetListener(&sound);
  m.AddHostSource(&sound);
  for (size_t i = 0; i < run.devices.ttys.size(); ++i) {
    SerialTty* tty = run.devices.ttys[i];
    if (tty == nullptr) continue;
    // Shown by the program on its message line at once, and said once more on standard
    // error after the screen is given back.
    const int com = static_cast<int>(i + 1);
    tty->on_gone = [program, com](const std::string& path, const std::string& why) {
      pc::rt::PostPortNotice(com, path, false);
      if (g_console != nullptr) g_console->WriteStderr(program + ": " + path + ": " + why + "\n");
    };
    tty->on_back = [program, com](const std::string& path) {
      pc::rt::PostPortNotice(com, path, true);
      if (g_console != nullptr) g_console->WriteStderr(program + ": " + path + ": back\n");
    };
    tty->on_refused = [program, com](const std::string& path, const std::string& why) {
      pc::rt::PostPortRefusal(com, path, why);
      if (g_console != nullptr) {
        g_console->WriteStderr(program + ": " + path + ": not reopened: " + why + "\n");
      }
    };
    m.AddHostSource(tty);
  }
  for (size_t i = 0; i < run.devices.remotes.size(); ++i) {
    NetworkLine* remote = run.devices.remotes[i];
    if (remote == nullptr) continue;
    WatchNetworkLine(*remote, static_cast<int>(i + 1), program);
    m.AddHostSource(remote);
  }
  term.EnableMouse(settings.mouse);
  if (traits.full_screen) {
    term.StartScreen();
  } else {
    term.StartScreenOnChange(devices().video.generation());
  }

  // A speaker the program left on goes quiet with it.
  const auto end_sound = [&] {
    sound.Stop(m.NowUs());
    devices().speaker.SetListener(nullptr);
  };
  int exit_code = 0;
  try {
    exit_code = pc::rt::RunProgram(program_main);
  } catch (...) {
    end_sound();
    GiveBack(term, console, !traits.full_screen);
    RemoveSignalHandlers();
    throw;
  }
  end_sound();
  GiveBack(term, console, !traits.full_screen);
  CloseLines(run.devices);
  RemoveSignalHandlers();
  g_console = nullptr;
  return exit_code;
}

}  // namespace pc::host
