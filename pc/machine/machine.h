// The machine: the clock, the CPU's interrupt flag, the 256 interrupt vectors, the I/O
// port bus and the devices on it.
//
// The program is one thread. Devices raise IRQ lines on the interrupt controller; the
// machine delivers a pending, unmasked interrupt to its vector at the next service point
// (every port access, BIOS or DOS call, delay, key test and change of the interrupt flag)
// while the interrupt flag is set. A handler runs on the program's thread with the flag
// cleared, as on the PC, and returns to where the program was.
//
// Idle: when a key test finds no key and nothing observable happened since the previous
// key test, the machine waits on its clock until a host input is ready or the next device
// event is due (host time), or jumps to that event (virtual time). It never waits while
// the interrupt flag is clear.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace pc {

inline constexpr uint64_t kNever = UINT64_MAX;

// An interrupt handler: a plain function in the vector table.
using InterruptHandler = void (*)();

// Local date and time of day as DOS reports it.
struct DateTime {
  uint16_t year = 1980;
  uint8_t month = 1;    // 1..12
  uint8_t day = 1;      // 1..31
  uint8_t weekday = 0;  // 0 Sunday .. 6 Saturday
  uint8_t hour = 0;
  uint8_t minute = 0;
  uint8_t second = 0;
  uint8_t hundredths = 0;
};

// Microseconds since 1 January 1970 on the local wall clock <-> broken-down time.
int64_t LocalWallUsFromDateTime(const DateTime& dt);
DateTime DateTimeFromLocalWallUs(int64_t wall_us);

// Something that lives on the machine's clock.
class Device {
 public:
  virtual ~Device() = default;
  // Brings the device up to time now_us: moves characters, raises IRQ lines.
  virtual void Advance(uint64_t now_us) { (void)now_us; }
  // The earliest time at which the device has something to do on its own.
  virtual uint64_t NextEventUs() const { return kNever; }
};

// A device that answers on the I/O port bus.
class PortDevice : public Device {
 public:
  virtual uint8_t In(uint16_t port) = 0;
  virtual void Out(uint16_t port, uint8_t value) = 0;
};

// The interrupt controller as the machine sees it.
class InterruptController {
 public:
  virtual ~InterruptController() = default;
  // True when an interrupt request is waiting to be taken.
  virtual bool InterruptPending() const = 0;
  // Acknowledges the highest-priority pending request and returns its vector, or -1.
  virtual int Acknowledge() = 0;
};

// A host input that can end the idle wait (terminal, serial device, signal pipe).
class HostSource {
 public:
  virtual ~HostSource() = default;
  // A file descriptor to wait on, or -1.
  virtual int PollFd() const { return -1; }
  // Takes what the host has for us, without waiting.
  virtual void Pump(uint64_t now_us) = 0;
  // The longest the idle wait may sleep while this source is watched (for inputs the
  // host cannot wake us for, such as a modem line); kNever when the fd is enough.
  virtual uint64_t WakeLimitUs() const { return kNever; }
  // Called just before the machine goes to sleep (the terminal renders here).
  virtual void BeforeSleep(uint64_t now_us) { (void)now_us; }
  // True for a source whose Pump after a wait that found its fd readable reads all the
  // fd has (or, when it stops short, asks the host itself at its next Pump): the wait
  // then reports the fd only when more comes, not again at every wait while it is ready.
  virtual bool TakesAllWhenWoken() const { return false; }

  // What the idle wait saw of the fd (poll's revents), for the Pump right after it: the
  // source need not ask the host again whether its fd is ready.
  void SetWaitResult(short revents) {
    wait_revents_ = revents;
    wait_result_known_ = true;
  }
  // Counts the times the source closed its fd or opened a new one: a wait that keeps
  // descriptors registered from one wait to the next registers it again.
  uint64_t fd_epoch() const { return fd_epoch_; }

 protected:
  void FdReplaced() { ++fd_epoch_; }
  // The wait's result, once: true when the last wait saw the fd and nothing asked since.
  bool TakeWaitResult(short& revents) {
    if (!wait_result_known_) return false;
    wait_result_known_ = false;
    revents = wait_revents_;
    return true;
  }

 private:
  short wait_revents_ = 0;
  bool wait_result_known_ = false;
  uint64_t fd_epoch_ = 0;
};

// The time base: the host's, or virtual time in tests.
class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic microseconds since the machine was booted.
  virtual uint64_t NowUs() = 0;
  // Local wall-clock microseconds since 1970 at this moment (before any DOS set date/time).
  virtual int64_t LocalWallUs() = 0;
  // Waits until deadline_us or until one of the host sources' fds is ready; returns
  // early when woken. Virtual clocks jump to the deadline (or hand over to the test).
  virtual void WaitUntil(uint64_t deadline_us, const std::vector<HostSource*>& sources) = 0;
  // True for virtual time: each port access then costs a bus cycle of virtual time.
  virtual bool IsVirtual() const { return false; }
  // Advances virtual time by us without waiting (a bus cycle); no-op on host time.
  virtual void Spend(uint64_t us) { (void)us; }
};

class Machine {
 public:
  // A fresh machine on the given clock: interrupt flag set, vectors empty, no devices.
  void Reset(Clock* clock);

  Clock& clock() { return *clock_; }
  uint64_t NowUs() { return clock_->NowUs(); }

  // Local date and time of the virtual PC: the clock's wall time plus what DOS set.
  DateTime LocalTime();
  void SetLocalTime(const DateTime& dt);

  // The CPU's interrupt flag. Each change is a service point.
  bool InterruptsEnabled() const { return interrupt_flag_; }
  void DisableInterrupts();
  void EnableInterrupts();
  // Saves the flags (pushf) and restores them (popf); restoring is a service point.
  uint16_t SaveFlags() const { return interrupt_flag_ ? kFlagIf : 0; }
  void RestoreFlags(uint16_t flags);
  static constexpr uint16_t kFlagIf = 0x0200;

  InterruptHandler GetVector(uint8_t n) const { return vectors_[n]; }
  void SetVector(uint8_t n, InterruptHandler handler) { vectors_[n] = handler; }

  // The I/O port bus. Unmapped ports read FFh and ignore writes.
  void MapPorts(uint16_t first, uint16_t count, PortDevice* device);
  uint8_t In(uint16_t port);
  void Out(uint16_t port, uint8_t value);

  void AddDevice(Device* device);
  void AddHostSource(HostSource* source);
  void RemoveHostSource(HostSource* source);
  void SetInterruptController(InterruptController* pic) { pic_ = pic; }

  // A service point: devices catch up with the clock, host inputs are taken, and a
  // pending interrupt is delivered when the flag is set.
  void Service();
  // Something the user can see or the outside can notice happened (video write,
  // printer output); port writes count by themselves.
  void NoteActivity() { activity_ = true; }
  // A key test (int 16h) that found nothing: the idle rule. The machine sleeps when a
  // key test from the same place in the program found nothing before and nothing
  // observable happened since: a loop that keeps polling sleeps until something happens
  // (at most kMaxIdleSleepUs), while a lone test from elsewhere (emptying the keyboard
  // buffer right after a loop's last test) returns at once, as it would on a PC.
  void IdleKeyTest();
  // Where the program asked for the next key test (the return address of its call into
  // the BIOS, as an idle detector would read it from the stack); null when unknown.
  void SetKeyTestSite(const void* site) { key_test_site_ = site; }
  // A key test that found a key, or a key read.
  void KeyTestFoundKey() {
    quiet_site_count_ = 0;
    activity_ = false;
  }
  static constexpr uint64_t kMaxIdleSleepUs = 1'000'000;
  // Waits us microseconds of machine time, servicing interrupts meanwhile.
  void Delay(uint64_t us);
  // Waits until something happens: a host input, a device event or the given time.
  void WaitForEvent(uint64_t deadline_us = kNever);
  // Lets devices re-announce their next event (after their state changed from outside
  // the port bus, e.g. a host input or a test injecting bytes).
  void Reschedule() { next_event_us_ = 0; }
  // The program is ending, perhaps from inside a handler: the exit procedures run as
  // ordinary code with interrupts on.
  void UnwindForExit() {
    delivering_depth_ = 0;
    interrupt_flag_ = true;
  }
  // When a program that reads the time of day should next be woken: at the next change
  // of the second, at .90 of each second, and, for each fraction of a second at which it
  // read the time during the last second and a half, when that fraction comes round
  // again (a wait that counts seconds from the phase of its start compares with that
  // fraction); kNever when it has not read the time lately.
  uint64_t NextTimeOfDayWakeUs();

 private:
  void AdvanceDevices(uint64_t now);
  void DeliverInterrupts();
  void PumpHost(uint64_t now);

  Clock* clock_ = nullptr;
  bool interrupt_flag_ = true;
  std::array<InterruptHandler, 256> vectors_{};
  std::vector<PortDevice*> port_table_ = std::vector<PortDevice*>(65536, nullptr);
  std::vector<Device*> devices_;
  std::vector<HostSource*> sources_;
  InterruptController* pic_ = nullptr;
  uint64_t next_event_us_ = 0;
  uint64_t last_host_pump_us_ = 0;
  int64_t wall_offset_us_ = 0;
  bool activity_ = true;
  int delivering_depth_ = 0;
  // Fractions of a second (microseconds into the second, in hundredths) at which the
  // program read the time of day, with when it did.
  struct TimeRead {
    int64_t phase_us = 0;
    int64_t read_us = 0;  // microseconds into the second of the earliest read at this phase
    uint64_t at_us = 0;
    uint64_t since_us = 0;  // when reads at this phase began, each within memory of the last
  };
  static constexpr int kTimeReads = 8;
  static constexpr uint64_t kTimeReadMemoryUs = 1'500'000;
  // A phase read again and again for longer is taken for a loop reading the time each
  // time it is woken, which would otherwise keep itself waking at that phase for ever.
  // Such a phase is no longer woken for until it has gone unread for kTimeReadMemoryUs.
  // Most waits that count seconds from their phase are short (6 s or less); the 13 and
  // 16 s of the AMTOR CQ lines count their seconds after the seventh at .90, up to 0.9 s
  // late in all, the price of not waking the machine at every phase a key or a wait
  // touched for 16 s after.
  static constexpr uint64_t kPhaseChainUs = 7'000'000;
  // A wait capped at this phase counts there: later phases need no wake-up of their own.
  static constexpr int64_t kLatestPhaseUs = 900'000;
  // A phase is woken for where in its hundredth it was first read, a little after, and
  // never past the end of the hundredth: the program reads the same hundredths as at the
  // hundredth's start, and a character that comes a second after the one at whose read
  // the phase began (a steady stream) wakes the machine for both at once.
  static constexpr int64_t kPhaseReadSlackUs = 2'000;
  static constexpr int64_t kPhaseEndMarginUs = 1'000;
  std::array<TimeRead, kTimeReads> time_reads_{};
  int time_read_count_ = 0;
  int64_t last_time_read_ = -1;
  // The places whose key tests found nothing since something observable last happened.
  static constexpr int kQuietSites = 8;
  std::array<const void*, kQuietSites> quiet_sites_{};
  int quiet_site_count_ = 0;
  const void* key_test_site_ = nullptr;
  int spin_port_ = -1;
  uint8_t spin_value_ = 0;
  int spin_count_ = 0;
};

// The one machine of the program.
Machine& machine();

// Short forms for the program's own code, as it would write them on the PC.
inline uint8_t In(uint16_t port) {
  return machine().In(port);
}
inline void Out(uint16_t port, uint8_t value) {
  machine().Out(port, value);
}
inline void DisableInterrupts() {
  machine().DisableInterrupts();
}
inline void EnableInterrupts() {
  machine().EnableInterrupts();
}
inline uint16_t SaveFlags() {
  return machine().SaveFlags();
}
inline void RestoreFlags(uint16_t flags) {
  machine().RestoreFlags(flags);
}
inline InterruptHandler GetVector(uint8_t n) {
  return machine().GetVector(n);
}
inline void SetVector(uint8_t n, InterruptHandler h) {
  machine().SetVector(n, h);
}

}  // namespace pc
