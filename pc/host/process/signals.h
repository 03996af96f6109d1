// The host's signals, turned into the virtual PC's ways of ending:
//
// - SIGTERM, SIGHUP and SIGINT (and SIGQUIT) set a flag and wake the idle wait through a
//   self-pipe; the signal source's Pump, which runs at service points on the program's
//   thread, then ends the program through HaltBySignal, so the exit chain runs as on
//   any other end. A second one before the first was taken ends it at once, the fatal way.
// - SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT end it at once: the handler gives the
//   terminal back first (the fatal hook), runs what is left of the exit chain, writes
//   the pending standard output and leaves with 128 + signal number.
// - SIGWINCH marks the terminal as resized and wakes the idle wait.
// - SIGPIPE is ignored: a closed pipe is a write error, not an end.
#pragma once

#include <csignal>

#include "pc/machine/machine.h"

namespace pc::host {

// Called in a fatal signal's handler before the exit chain, then after it: only
// async-signal-safe work (write, tcsetattr).
struct FatalHooks {
  void (*restore_terminal)() = nullptr;
  void (*write_pending_output)() = nullptr;
};

class SignalSource : public HostSource {
 public:
  int PollFd() const override;
  void Pump(uint64_t now_us) override;
};

// Installs the handlers and the self-pipe; call once at start.
void InstallSignalHandlers(const FatalHooks& hooks);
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
