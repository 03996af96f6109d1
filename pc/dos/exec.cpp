// Program execution (function 4Bh) as a host child process, and its exit code (4Dh).
// The terminal is handed to the child and taken back; while the child runs the machine
// keeps servicing interrupts, so received text still collects.
#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "pc/board/config.h"
#include "pc/dos/dos_internal.h"

namespace pc::dos {
namespace {

constexpr uint64_t kChildPollUs = 2000;
constexpr const char* kBatchShell = "/bin/sh";
// High byte of the exit code: how the child ended (0 normally, 1 by a break).
constexpr uint16_t kEndedByBreak = 0x0100;

bool IsBatchFile(const std::string& host) {
  return host.size() >= 4 && strcasecmp(host.c_str() + host.size() - 4, ".BAT") == 0;
}

std::vector<std::string> SplitTail(std::string_view tail) {
  std::vector<std::string> args;
  std::size_t i = 0;
  while (i < tail.size()) {
    while (i < tail.size() && (tail[i] == ' ' || tail[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < tail.size() && tail[i] != ' ' && tail[i] != '\t' && tail[i] != '\r') ++i;
    if (i > start) args.emplace_back(tail.substr(start, i - start));
    if (i < tail.size() && tail[i] == '\r') break;  // a DOS tail ends at its CR
  }
  return args;
}

uint16_t ExecErrnoToDos(int err) {
  switch (err) {
    case ENOENT:
      return kErrFileNotFound;
    case ENOEXEC:
      return kErrBadFormat;
    case ENOMEM:
    case EAGAIN:
      return kErrNotEnoughMemory;
    case E2BIG:
      return kErrBadEnvironment;
    case EACCES:
    case EPERM:
    case ETXTBSY:
      return kErrAccessDenied;
    default:
      return ErrnoToDos(err);
  }
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void RunChild(int report_fd, const char* dir, const char* path, char* const argv[]) {
  static constexpr int kSignals[] = {SIGINT,  SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU,
                                     SIGPIPE, SIGCHLD, SIGTERM, SIGHUP,  SIGWINCH};
  for (int sig : kSignals) signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  int err = 0;
  if (chdir(dir) != 0) {
    err = errno;
  } else {
    execv(path, argv);
    err = errno;
  }
  const ssize_t n = write(report_fd, &err, sizeof err);
  (void)n;
  _exit(127);
}

}  // namespace

uint16_t Exec(std::string_view program, std::string_view command_tail) {
  ServicePoint();
  if (program.empty()) return kErrFileNotFound;
  Resolved r;
  const uint16_t err = Resolve(program, r);
  if (err == kErrPathNotFound) return kErrFileNotFound;
  if (err != 0) return err;
  if (!r.exists) return kErrFileNotFound;
  if (!S_ISREG(r.st.st_mode)) return kErrAccessDenied;
  const bool batch = IsBatchFile(r.host);
  if (!batch && (r.st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) == 0) return kErrAccessDenied;

  std::vector<std::string> args;
  if (batch) args.emplace_back(kBatchShell);
  args.push_back(r.host);
  for (std::string& a : SplitTail(command_tail)) args.push_back(std::move(a));
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string path = batch ? kBatchShell : r.host;

  const std::string dir = CurrentHostDir();
  struct stat dst {};
  if (stat(dir.c_str(), &dst) != 0 || !S_ISDIR(dst.st_mode)) return kErrPathNotFound;

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return ErrnoToDos(errno);
  ConsoleHost* console = config().console;
  if (console != nullptr) console->SuspendForChild();
  const pid_t pid = fork();
  if (pid < 0) {
    const int fork_errno = errno;
    close(report[0]);
    close(report[1]);
    if (console != nullptr) console->ResumeAfterChild();
    return ExecErrnoToDos(fork_errno);
  }
  if (pid == 0) RunChild(report[1], dir.c_str(), path.c_str(), argv.data());

  close(report[1]);
  int child_errno = 0;
  ssize_t got = 0;
  do {
    got = read(report[0], &child_errno, sizeof child_errno);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  if (got != static_cast<ssize_t>(sizeof child_errno)) child_errno = 0;  // exec succeeded

  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) {
      status = 0;  // the host reaped it for us: nothing to report
      break;
    }
    machine().WaitForEvent(machine().NowUs() + kChildPollUs);
  }
  if (console != nullptr) console->ResumeAfterChild();

  if (child_errno != 0) return ExecErrnoToDos(child_errno);
  DosState& s = dos_state();
  if (WIFEXITED(status)) {
    s.child_exit_code = static_cast<uint16_t>(WEXITSTATUS(status) & 0xFF);
  } else {
    s.child_exit_code =
        static_cast<uint16_t>(kEndedByBreak | ((128 + WTERMSIG(status)) & 0xFF));
  }
  return 0;
}

uint16_t ChildExitCode() {
  ServicePoint();
  return dos_state().child_exit_code;
}

}  // namespace pc::dos
