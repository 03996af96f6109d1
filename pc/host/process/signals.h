// The host's signals, turned into the virtual PC's ways of ending:
//
// - Every other signal whose default action ends the process (SIGTERM, SIGHUP, SIGINT,
//   SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGPROF, SIGVTALRM, SIGIO,
//   SIGPWR, SIGSTKFLT and the real-time signals) sets a flag and wakes the idle wait
//   through a self-pipe; the signal source's Pump, which runs at service points on the
//   program's thread, then ends the program through HaltBySignal, so the exit chain runs
//   as on any other end. A second one before the first was taken ends it at once, the
//   fatal way.
// - SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP and SIGSYS end it at once: the
//   handler gives the terminal back first, then the serial ports (the fatal hooks), runs
//   what is left of the exit chain, writes the pending standard output and leaves with
//   128 + signal number.
// - SIGTSTP (Ctrl-Z at a shell, kill -TSTP) gives the terminal back and stops the
//   process; SIGCONT, after that stop or any other, takes the terminal again and has the
//   whole screen redrawn (the stop hooks, run at a service point).
// - SIGWINCH marks the terminal as resized and wakes the idle wait.
// - SIGPIPE is ignored: a closed pipe is a write error, not an end. So is SIGXFSZ: a
//   file that reaches the size limit (ulimit -f) is a short write, which the file layer
//   reports as a full disk.
#pragma once

#include <csignal>

#include "pc/machine/machine.h"

namespace pc::host {

// restore_terminal, restore_ports and write_pending_output are called in a fatal
// signal's handler, the first two before the exit chain, the last after it: only
// async-signal-safe work (write, tcsetattr, ioctl, unlink). The stop hooks run on the
// program's thread at a service point, before the process stops and once it goes on.
struct SignalHooks {
  void (*restore_terminal)() = nullptr;
  void (*write_pending_output)() = nullptr;
  void (*restore_ports)() = nullptr;
  void (*before_stop)() = nullptr;
  void (*after_continue)() = nullptr;
};

class SignalSource : public HostSource {
 public:
  int PollFd() const override;
  void Pump(uint64_t now_us) override;
};

// Installs the handlers and the self-pipe; call once at start.
void InstallSignalHandlers(const SignalHooks& hooks);
// Puts the host's default handlers back (after the program has ended).
void RemoveSignalHandlers();
SignalSource& signal_source();

// Ends the program as the signal would (at a service point, on the program's thread):
// throws through HaltBySignal the first time, does nothing once an end is under way.
void HaltForSignal(int signo);
// True once the program is ending because of a signal or a closed terminal.
bool HaltUnderWay();
// True once, after each SIGWINCH.
bool TakeResize();
// True while a fatal signal is being handled: the terminal must not be drawn on.
bool InEmergency();

}  // namespace pc::host
