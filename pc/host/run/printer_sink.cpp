#include "pc/host/run/printer_sink.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "pc/host/serial/serial_tty.h"
#include "pc/machine/machine.h"

namespace pc::host {
namespace {

constexpr uint8_t kFormFeed = 12;
constexpr uint8_t kReady = kPrnNotBusy | kPrnSelected;

// In the child: the job on standard input, its output nowhere, then the shell.
[[noreturn]] void RunCommand(int job_fd, const std::string& command) {
  ::dup2(job_fd, STDIN_FILENO);
  const int null_fd = ::open("/dev/null", O_WRONLY);
  if (null_fd >= 0) {
    ::dup2(null_fd, STDOUT_FILENO);
    ::dup2(null_fd, STDERR_FILENO);
  }
  ::signal(SIGPIPE, SIG_DFL);
  ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
  ::_exit(127);
}

// Why a printer file or device could not be opened, in the user's words.
std::string OpenFailure(int err, const std::string& target) {
  struct stat st {};
  switch (err) {
    case ENOENT:
      return "directory does not exist";  // the file itself would have been created
    case EISDIR:
      return "is a directory";
    case ENXIO:
      if (::stat(target.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) {
        return "a FIFO that no program reads; start its reader first";
      }
      return "no device behind it";
    case ENODEV:
      return "no device behind it";
    default:
      return OpenFailureReason(err);
  }
}

}  // namespace

HostPrinterSink::~HostPrinterSink() {
  Close();
}

bool HostPrinterSink::Open(const std::string& target, std::string& why) {
  Close();
  fault_ = Fault::kNone;
  if (!target.empty() && target[0] == '|') {
    command_ = target.substr(1);
    if (command_.find_first_not_of(' ') == std::string::npos) {
      why = "no command after |";
      return false;
    }
    return true;
  }
  command_.clear();
  // Non-blocking, so that a printer device that is off line never stalls the program.
  const int fd =
      ::open(target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    why = OpenFailure(errno, target);
    return false;
  }
  fd_ = fd;
  return true;
}

void HostPrinterSink::Close() {
  if (!command_.empty()) {
    FinishJob();  // a command still running at the end is left to finish on its own
  } else if (fd_ >= 0) {
    ::close(fd_);
  }
  fd_ = -1;
}

void HostPrinterSink::ClearFaultOnceDue() {
  if (fault_ != Fault::kNone && fault_ != Fault::kBusy &&
      machine().NowUs() - fault_at_us_ >= kRetryAfterUs) {
    fault_ = Fault::kNone;  // the next byte tries the host afresh
  }
}

uint8_t HostPrinterSink::Status() {
  ClearFaultOnceDue();
  if (!command_.empty() && fd_ < 0 && PreviousJobRunning()) return kPrnSelected;  // busy
  if (fault_ == Fault::kBusy || (!command_.empty() && fd_ >= 0)) {
    pollfd p{fd_, POLLOUT, 0};
    if (fd_ >= 0 && ::poll(&p, 1, 0) == 1) {
      if (p.revents & (POLLERR | POLLHUP)) {
        Fail(Fault::kOffLine);  // the command has closed its input: it exited
      } else if (fault_ == Fault::kBusy && (p.revents & POLLOUT)) {
        fault_ = Fault::kNone;
      }
    }
  }
  switch (fault_) {
    case Fault::kNone:
      return kReady;
    case Fault::kBusy:
      return kPrnSelected;
    case Fault::kNoPaper:
      return kReady | kPrnOutOfPaper;
    case Fault::kOffLine:
      return kPrnIoError;
    case Fault::kError:
      return kReady | kPrnIoError;
  }
  return kPrnIoError;
}

bool HostPrinterSink::Print(uint8_t byte) {
  ClearFaultOnceDue();
  if (fault_ != Fault::kNone && fault_ != Fault::kBusy) return false;
  if (!command_.empty() && fd_ < 0 && PreviousJobRunning()) return false;
  if (!command_.empty() && fd_ < 0 && !StartJob()) {
    Fail(Fault::kOffLine);
    return false;
  }
  if (fd_ < 0) return false;
  for (;;) {
    const ssize_t n = ::write(fd_, &byte, 1);
    if (n == 1) {
      fault_ = Fault::kNone;
      if (!command_.empty() && byte == kFormFeed) FinishJob();
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    FailWith(n < 0 ? errno : EIO);
    return false;
  }
}

void HostPrinterSink::EndJob() {
  if (!command_.empty()) FinishJob();
  fault_ = Fault::kNone;
}

void HostPrinterSink::FailWith(int err) {
  switch (err) {
    case EAGAIN:
      fault_ = Fault::kBusy;
      break;
    case EPIPE:
      Fail(Fault::kOffLine);
      break;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      Fail(Fault::kNoPaper);
      break;
    default:
      Fail(Fault::kError);
      break;
  }
}

void HostPrinterSink::Fail(Fault fault) {
  fault_ = fault;
  fault_at_us_ = machine().NowUs();
  // A command that went away has ended its job: the next byte starts a new one.
  if (fault == Fault::kOffLine && !command_.empty()) FinishJob();
}

bool HostPrinterSink::StartJob() {
  int fds[2];
  // Close-on-exec keeps the pipe's write end out of the command, which would otherwise hold its
  // own input open and never see end of file. The dup2 in the child gives standard input a copy
  // without that flag.
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return false;
  }
  if (pid == 0) RunCommand(fds[0], command_);
  ::close(fds[0]);
  ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
  fd_ = fds[1];
  pid_ = pid;
  return true;
}

void HostPrinterSink::FinishJob() {
  if (fd_ < 0) return;
  ::close(fd_);
  // With fd_ at -1 and command_ still set, the next Print starts a new job. ended_pid_ has room
  // for one process, which is enough because Print starts a job only after PreviousJobRunning has
  // returned false.
  fd_ = -1;
  // The command may still be reading the job: it is reaped later, never waited for.
  ended_pid_ = pid_;
  pid_ = -1;
}

bool HostPrinterSink::PreviousJobRunning() {
  if (ended_pid_ <= 0) return false;
  // Zero means still running. A process id means it has just been reaped, and an error that there
  // is no such child left; both free the way for the next job.
  if (::waitpid(ended_pid_, nullptr, WNOHANG) == 0) return true;
  ended_pid_ = -1;
  return false;
}

}  // namespace pc::host
