#include "pc/host/process/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "pc/rt/exit.h"

namespace pc::host {
namespace {

constexpr int kTerminationSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// A fatal signal's clean-up that hangs (a lock held by the code that faulted) is cut
// short after this many seconds; the terminal has been given back by then.
constexpr unsigned kFatalCleanupSeconds = 2;
constexpr size_t kAltStackBytes = 64 * 1024;

volatile sig_atomic_t g_pending_signal = 0;
volatile sig_atomic_t g_signal_count = 0;
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_emergency = 0;
volatile sig_atomic_t g_halt_under_way = 0;
int g_pipe[2] = {-1, -1};
FatalHooks g_hooks;
bool g_installed = false;
alignas(16) char g_alt_stack[kAltStackBytes];

void WakeUp() {
  if (g_pipe[1] >= 0) {
    const char b = 1;
    const int saved = errno;
    (void)!::write(g_pipe[1], &b, 1);
    errno = saved;
  }
}

[[noreturn]] void EndAtOnce(int signo) {
  g_emergency = 1;
  ::alarm(kFatalCleanupSeconds);
  if (g_hooks.restore_terminal != nullptr) g_hooks.restore_terminal();
  pc::rt::NoteFatalSignal(signo);
  pc::rt::RunExitChainNow();
  if (g_hooks.write_pending_output != nullptr) g_hooks.write_pending_output();
  ::_exit(128 + signo);
}

void OnTermination(int signo) {
  g_signal_count = g_signal_count + 1;
  // A second signal while the first was never taken means the program is stuck; a
  // third one while it ends means its exit procedures are.
  if ((g_signal_count >= 2 && !g_halt_under_way) || g_signal_count >= 3) {
    EndAtOnce(g_pending_signal != 0 ? g_pending_signal : signo);
  }
  if (g_pending_signal == 0) g_pending_signal = signo;
  WakeUp();
}

void OnFatal(int signo) { EndAtOnce(signo); }

void OnResize(int) {
  g_resized = 1;
  WakeUp();
}

void Handle(int signo, void (*handler)(int), int flags) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  ::sigaction(signo, &sa, nullptr);
}

}  // namespace

int SignalSource::PollFd() const { return g_pipe[0]; }

void SignalSource::Pump(uint64_t now_us) {
  (void)now_us;
  if (g_pipe[0] >= 0) {
    char buf[64];
    while (::read(g_pipe[0], buf, sizeof buf) > 0) {
    }
  }
  if (g_pending_signal != 0) HaltForSignal(g_pending_signal);
}

SignalSource& signal_source() {
  static SignalSource source;
  return source;
}

void InstallSignalHandlers(const FatalHooks& hooks) {
  g_hooks = hooks;
  g_pending_signal = 0;
  g_signal_count = 0;
  g_resized = 0;
  g_emergency = 0;
  g_halt_under_way = 0;
  if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    g_pipe[0] = g_pipe[1] = -1;
  }
  // The fatal handlers run on their own stack, so a stack overflow is handled too.
  stack_t ss {};
  ss.ss_sp = g_alt_stack;
  ss.ss_size = sizeof g_alt_stack;
  ::sigaltstack(&ss, nullptr);
  for (int s : kTerminationSignals) Handle(s, OnTermination, SA_RESTART);
  for (int s : kFatalSignals) Handle(s, OnFatal, SA_RESETHAND | SA_ONSTACK | SA_NODEFER);
  Handle(SIGWINCH, OnResize, SA_RESTART);
  Handle(SIGPIPE, SIG_IGN, 0);
  g_installed = true;
}

void RemoveSignalHandlers() {
  if (!g_installed) return;
  for (int s : kTerminationSignals) Handle(s, SIG_DFL, 0);
  for (int s : kFatalSignals) Handle(s, SIG_DFL, 0);
  Handle(SIGWINCH, SIG_DFL, 0);
  Handle(SIGPIPE, SIG_DFL, 0);
  g_installed = false;
}

void HaltForSignal(int signo) {
  if (g_halt_under_way) return;
  g_halt_under_way = 1;
  if (g_pending_signal == 0) g_pending_signal = signo;
  pc::rt::HaltBySignal(signo);
}

bool HaltUnderWay() { return g_halt_under_way != 0; }

bool TakeResize() {
  if (g_resized == 0) return false;
  g_resized = 0;
  return true;
}

bool InEmergency() { return g_emergency != 0; }

}  // namespace pc::host
