#include "pc/dos/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "pc/dos/dos.h"
#include "pc/dos/host_errors.h"
#include "pc/machine/machine.h"

namespace pc::dos {
namespace {

constexpr uint64_t kChildPollUs = 2000;
// High byte of the exit code: how the child ended (0 normally, 1 by a break).
constexpr uint16_t kEndedByBreak = 0x0100;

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
[[noreturn]] void StartProgram(int report_fd, const char* dir, const char* path,
                               char* const argv[]) {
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

uint16_t RunChild(const std::string& dir, const std::string& path, std::vector<std::string> args,
                  ConsoleHost* console, uint16_t& exit_code) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return ErrnoToDos(errno);
  if (console != nullptr) console->SuspendForChild();
  const pid_t pid = fork();
  if (pid < 0) {
    const int fork_errno = errno;
    close(report[0]);
    close(report[1]);
    if (console != nullptr) console->ResumeAfterChild();
    return ExecErrnoToDos(fork_errno);
  }
  if (pid == 0) StartProgram(report[1], dir.c_str(), path.c_str(), argv.data());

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
  if (WIFEXITED(status)) {
    exit_code = static_cast<uint16_t>(WEXITSTATUS(status) & 0xFF);
  } else {
    exit_code = static_cast<uint16_t>(kEndedByBreak | ((128 + WTERMSIG(status)) & 0xFF));
  }
  return 0;
}

}  // namespace pc::dos
