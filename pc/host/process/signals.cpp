#include "pc/host/process/signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "pc/rt/exit.h"

namespace pc::host {
namespace {

constexpr int kTerminationSignals[] = {SIGTERM, SIGHUP,  SIGINT,   SIGQUIT, SIGUSR1,
                                       SIGUSR2, SIGALRM, SIGXCPU,  SIGPROF, SIGVTALRM,
                                       SIGIO,   SIGPWR,  SIGSTKFLT};
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
// A fatal signal's clean-up that hangs (a lock held by the code that faulted) is cut
// short after this many seconds; the terminal has been given back by then.
constexpr unsigned kFatalCleanupSeconds = 2;
constexpr size_t kAltStackBytes = 64 * 1024;

volatile sig_atomic_t g_pending_signal = 0;
volatile sig_atomic_t g_signal_count = 0;
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_emergency = 0;
volatile sig_atomic_t g_halt_under_way = 0;
volatile sig_atomic_t g_stop_requested = 0;
volatile sig_atomic_t g_continued = 0;
int g_pipe[2] = {-1, -1};
SignalHooks g_hooks;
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

void Handle(int signo, void (*handler)(int), int flags) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  ::sigaction(signo, &sa, nullptr);
}

// Calls f for every signal that ends the program the orderly way.
template <typename F>
void ForEachTerminationSignal(F f) {
  for (int s : kTerminationSignals) f(s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) f(s);
}

[[noreturn]] void EndAtOnce(int signo) {
  g_emergency = 1;
  // The alarm that cuts a hanging clean-up short must end the process, not ask for an
  // orderly end.
  Handle(SIGALRM, SIG_DFL, 0);
  ::alarm(kFatalCleanupSeconds);
  if (g_hooks.restore_terminal != nullptr) g_hooks.restore_terminal();
  if (g_hooks.restore_ports != nullptr) g_hooks.restore_ports();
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

void OnFatal(int signo) {
  EndAtOnce(signo);
}

void OnResize(int) {
  g_resized = 1;
  WakeUp();
}

void OnStop(int) {
  g_stop_requested = 1;
  WakeUp();
}

void OnContinue(int) {
  g_continued = 1;
  WakeUp();
}

// Gives the terminal back, stops as SIGTSTP would have, and takes it again once
// continued. The stop itself is SIGSTOP, which no handler intercepts.
void StopHere() {
  g_stop_requested = 0;
  if (g_hooks.before_stop != nullptr) g_hooks.before_stop();
  g_continued = 0;
  ::raise(SIGSTOP);
  g_continued = 1;
}

}  // namespace

int SignalSource::PollFd() const {
  return g_pipe[0];
}

void SignalSource::Pump(uint64_t now_us) {
  (void)now_us;
  // The pipe only wakes the wait; the flags say what came. It is emptied when the wait
  // found it readable, with one read: what a read could not take keeps the next wait
  // from sleeping, and that wait reads it.
  short waited = 0;
  if (g_pipe[0] >= 0 && TakeWaitResult(waited) && (waited & POLLIN) != 0) {
    char buf[64];
    (void)!::read(g_pipe[0], buf, sizeof buf);
  }
  if (g_pending_signal != 0) HaltForSignal(g_pending_signal);
  if (g_stop_requested != 0 && g_halt_under_way == 0) StopHere();
  if (g_continued != 0) {
    g_continued = 0;
    if (g_hooks.after_continue != nullptr) g_hooks.after_continue();
  }
}

SignalSource& signal_source() {
  static SignalSource source;
  return source;
}

void InstallSignalHandlers(const SignalHooks& hooks) {
  g_hooks = hooks;
  g_pending_signal = 0;
  g_signal_count = 0;
  g_resized = 0;
  g_emergency = 0;
  g_halt_under_way = 0;
  g_stop_requested = 0;
  g_continued = 0;
  if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    g_pipe[0] = g_pipe[1] = -1;
  }
  // The fatal handlers run on their own stack, so a stack overflow is handled too.
  stack_t ss{};
  ss.ss_sp = g_alt_stack;
  ss.ss_size = sizeof g_alt_stack;
  ::sigaltstack(&ss, nullptr);
  ForEachTerminationSignal([](int s) { Handle(s, OnTermination, SA_RESTART); });
  for (int s : kFatalSignals) Handle(s, OnFatal, SA_RESETHAND | SA_ONSTACK | SA_NODEFER);
  Handle(SIGWINCH, OnResize, SA_RESTART);
  Handle(SIGTSTP, OnStop, SA_RESTART);
  Handle(SIGCONT, OnContinue, SA_RESTART);
  Handle(SIGPIPE, SIG_IGN, 0);
  Handle(SIGXFSZ, SIG_IGN, 0);
  g_installed = true;
}

void RemoveSignalHandlers() {
  if (!g_installed) return;
  ForEachTerminationSignal([](int s) { Handle(s, SIG_DFL, 0); });
  for (int s : kFatalSignals) Handle(s, SIG_DFL, 0);
  Handle(SIGWINCH, SIG_DFL, 0);
  Handle(SIGTSTP, SIG_DFL, 0);
  Handle(SIGCONT, SIG_DFL, 0);
  Handle(SIGPIPE, SIG_DFL, 0);
  Handle(SIGXFSZ, SIG_DFL, 0);
  g_installed = false;
}

void HaltForSignal(int signo) {
  if (g_halt_under_way) return;
  g_halt_under_way = 1;
  if (g_pending_signal == 0) g_pending_signal = signo;
  pc::rt::HaltBySignal(signo);
}

bool HaltUnderWay() {
  return g_halt_under_way != 0;
}

bool TakeResize() {
  if (g_resized == 0) return false;
  g_resized = 0;
  return true;
}

bool InEmergency() {
  return g_emergency != 0;
}

}  // namespace pc::host
