// dorvlog-follow: DORV.LOG followed as DORV777 writes it (see follower.h).
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "dorvlog2adif/follower.h"
#include "dorvlog2adif/logged_adif_message.h"
#include "dorvlog2adif/record_options.h"
#include "dorvlog2adif/rigctld_client.h"
#include "dorvlog2adif/station_files.h"

namespace {

constexpr const char* kHelp =
    "Usage: dorvlog-follow --adif FILE [OPTION]...\n"
    "Follows DORV-777's station log as DORV777 writes it: each contact logged becomes an\n"
    "ADIF record, with the rig's frequency at that moment, appended to FILE (made with\n"
    "an ADIF header when new) and sent to the station's logger over UDP as WSJT-X's\n"
    "\"Logged ADIF\" message, which Log4OM, GridTracker, JTAlert and others take.\n"
    "The dorv777 launcher starts it beside DORV777 when DORV_LOG_ADIF, DORV_LOG_UDP or\n"
    "DORV_RIG is set.\n"
    "\n"
    "  --adif FILE          the ADIF file; how far the log is taken is kept in FILE.pos, so\n"
    "                       contacts logged while this was not running are caught up\n"
    "  --log PATH           the log (the station's USERDATA/DORV.LOG)\n"
    "  --rig HOST:PORT      Hamlib's rigctld (rigctld -m MODEL -r DEVICE; port 4532): its\n"
    "                       frequency gives FREQ and BAND; without an answer, --freq or\n"
    "                       no frequency, and a line on standard error\n"
    "  --udp HOST:PORT|off  the logger's UDP port (127.0.0.1:2237)\n"
    "  --from-start         without FILE.pos, the whole log (else from its end)\n"
    "  --until-pid PID      ends, once the log is taken in, when that process ends\n"
    "  --once               takes in what the log has and ends\n";

constexpr const char* kHelpEnd =
    "  --help, --version\n"
    "\n"
    "MODE comes from the log: AMTOR as TOR with no submode, since the log cannot tell\n"
    "ARQ from FEC. Problems (a rig or logger that does not answer, a full disk) are lines\n"
    "on standard error; a record that cannot be written waits and is tried again, and\n"
    "FILE.pos moves on only past records in FILE. SIGTERM or SIGINT: the log is taken in\n"
    "once more, then it ends. Exit status: 0, or 2 for a wrong option.\n";

int Usage(const std::string& problem) {
  std::fprintf(stderr, "dorvlog-follow: %s (see --help)\n", problem.c_str());
  return 2;
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool ProcessEnded(pid_t pid) {
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

int main(int argc, char** argv) {
  dorvlog::FollowSettings settings;
  std::string udp = "127.0.0.1:2237";
  pid_t until_pid = 0;
  bool once = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (dorvlog::TakeInfoOption(arg, "dorvlog-follow", kHelp, kHelpEnd)) return 0;
    std::string error;
    switch (dorvlog::TakeRecordOption(argc, argv, i, settings.extras, settings.call_given, error)) {
      case dorvlog::Taken::kYes:
        continue;
      case dorvlog::Taken::kBad:
        return Usage(error);
      case dorvlog::Taken::kNotThis:
        break;
    }
    bool missing = false;
    if (auto v = dorvlog::OptionValue("--adif", argc, argv, i, missing)) {
      settings.adif_path = *v;
    } else if (auto l = dorvlog::OptionValue("--log", argc, argv, i, missing)) {
      settings.log_path = *l;
    } else if (auto r = dorvlog::OptionValue("--rig", argc, argv, i, missing)) {
      if (!missing && !dorvlog::SplitHostPort(*r, settings.rig_host, settings.rig_port))
        return Usage("--rig: \"" + *r + "\" is not HOST:PORT");
    } else if (auto u = dorvlog::OptionValue("--udp", argc, argv, i, missing)) {
      udp = *u;
    } else if (auto p = dorvlog::OptionValue("--until-pid", argc, argv, i, missing)) {
      char* end = nullptr;
      until_pid = static_cast<pid_t>(std::strtol(p->c_str(), &end, 10));
      if (!missing && (until_pid <= 0 || *end != '\0'))
        return Usage("--until-pid: \"" + *p + "\" is not a process id");
    } else if (arg == "--from-start") {
      settings.from_start = true;
    } else if (arg == "--once") {
      once = true;
    } else {
      return Usage("unexpected argument " + std::string(arg));
    }
    if (missing) return Usage(std::string(arg) + " needs a value");
  }
  if (settings.adif_path.empty()) return Usage("--adif FILE is needed");
  if (std::string error; !dorvlog::RecordOptionsAgree(settings.extras, error)) return Usage(error);
  if (settings.log_path.empty()) settings.log_path = dorvlog::StationLogPath();
  if (udp != "off") {
    std::string host, port, reason;
    if (!dorvlog::SplitHostPort(udp, host, port))
      return Usage("--udp: \"" + udp + "\" is not HOST:PORT");
    settings.udp_address = udp;
    settings.udp_fd = dorvlog::OpenUdp(host, port, reason);
    if (settings.udp_fd < 0)
      dorvlog::Say("logger at " + udp + ": " + reason + "; the ADIF file only");
  }

  // The terminal's hang-up is DORV777's business: this ends with it (--until-pid), after
  // taking in its last contact.
  std::signal(SIGHUP, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  // A file-size limit is a write that fails (EFBIG), reported and tried again.
  std::signal(SIGXFSZ, SIG_IGN);
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGTERM);
  sigaddset(&ending, SIGINT);
  sigprocmask(SIG_BLOCK, &ending, nullptr);
  const int signals = ::signalfd(-1, &ending, SFD_CLOEXEC);
  const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  const std::string directory = DirectoryOf(settings.log_path);
  bool watching = false;
  const int process =
      until_pid > 0 ? static_cast<int>(::syscall(SYS_pidfd_open, until_pid, 0)) : -1;

  dorvlog::LogFollower follower(settings);
  follower.Start();
  while (!once) {
    if (!watching && watch >= 0) {
      watching = ::inotify_add_watch(watch, directory.c_str(),
                                     IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO) >= 0;
    }
    pollfd fds[3] = {{signals, POLLIN, 0}, {watch, POLLIN, 0}, {process, POLLIN, 0}};
    // Without a watch (no directory yet), a record waiting or a process without a
    // pidfd, the log is looked at again each second.
    const bool timed = !watching || follower.Waiting() || (until_pid > 0 && process < 0);
    const int n = ::poll(fds, 3, timed ? 1000 : -1);
    if (n < 0 && errno != EINTR) break;
    if ((fds[0].revents & POLLIN) != 0) break;
    if ((fds[1].revents & POLLIN) != 0) {
      char events[4096];
      while (::read(watch, events, sizeof events) > 0) {
      }
    }
    const bool ended =
        (fds[2].revents & POLLIN) != 0 || (until_pid > 0 && process < 0 && ProcessEnded(until_pid));
    follower.Poll();
    if (ended) break;
  }
  follower.Poll();
  if (follower.Waiting())
    dorvlog::Say("ending with contacts not written; the next start takes them from the log");
  return 0;
}
