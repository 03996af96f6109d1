#include "pc/machine/machine.h"

#include <algorithm>

namespace pc {
namespace {

constexpr int64_t kUsPerDay = 86'400'000'000LL;

// Howard Hinnant's days-from-civil, for the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

// A spinning read of one port that keeps returning the same value this many times in a
// row, with nothing else going on, is a program waiting for a device: let time pass.
constexpr int kSpinReadsBeforeWait = 1000;
constexpr uint64_t kSpinWaitUs = 200;
// While busy, host inputs are looked at this often.
constexpr uint64_t kHostPumpIntervalUs = 500;

}  // namespace

int64_t LocalWallUsFromDateTime(const DateTime& dt) {
  const int64_t days = DaysFromCivil(dt.year, dt.month, dt.day);
  const int64_t secs = ((days * 24 + dt.hour) * 60 + dt.minute) * 60 + dt.second;
  return secs * 1'000'000 + dt.hundredths * 10'000LL;
}

DateTime DateTimeFromLocalWallUs(int64_t wall_us) {
  int64_t days = wall_us / kUsPerDay;
  int64_t in_day = wall_us % kUsPerDay;
  if (in_day < 0) {
    in_day += kUsPerDay;
    --days;
  }
  DateTime dt;
  int64_t y = 0;
  unsigned m = 0, d = 0;
  CivilFromDays(days, y, m, d);
  dt.year = static_cast<uint16_t>(y);
  dt.month = static_cast<uint8_t>(m);
  dt.day = static_cast<uint8_t>(d);
  // 1 January 1970 was a Thursday.
  dt.weekday = static_cast<uint8_t>(((days % 7) + 7 + 4) % 7);
  int64_t s = in_day / 1'000'000;
  dt.hour = static_cast<uint8_t>(s / 3600);
  dt.minute = static_cast<uint8_t>((s / 60) % 60);
  dt.second = static_cast<uint8_t>(s % 60);
  dt.hundredths = static_cast<uint8_t>((in_day % 1'000'000) / 10'000);
  return dt;
}

Machine& machine() {
  static Machine the_machine;
  return the_machine;
}

void Machine::Reset(Clock* clock) {
  clock_ = clock;
  interrupt_flag_ = true;
  vectors_.fill(nullptr);
  std::fill(port_table_.begin(), port_table_.end(), nullptr);
  devices_.clear();
  sources_.clear();
  pic_ = nullptr;
  next_event_us_ = 0;
  last_host_pump_us_ = 0;
  wall_offset_us_ = 0;
  activity_ = true;
  delivering_depth_ = 0;
  time_read_count_ = 0;
  last_time_read_ = -1;
  quiet_site_count_ = 0;
  key_test_site_ = nullptr;
  spin_port_ = -1;
  spin_value_ = 0;
  spin_count_ = 0;
}

DateTime Machine::LocalTime() {
  const int64_t wall = clock_->LocalWallUs() + wall_offset_us_;
  int64_t read_us = wall % 1'000'000;
  if (read_us < 0) read_us += 1'000'000;
  const int64_t phase = read_us - read_us % 10'000;  // DOS reads hundredths
  const uint64_t now = NowUs();
  // Keep the most recent read of each phase; the oldest goes when the list is full.
  int slot = -1, oldest = 0;
  for (int i = 0; i < time_read_count_; ++i) {
    if (time_reads_[i].phase_us == phase) slot = i;
    if (time_reads_[i].at_us < time_reads_[oldest].at_us) oldest = i;
  }
  if (slot < 0) {
    slot = time_read_count_ < kTimeReads ? time_read_count_++ : oldest;
    time_reads_[slot] = TimeRead{phase, read_us, now, now};
  } else {
    // The earliest: a read made at the phase's own wake-up, a little after it, must not
    // carry the next one later each second.
    time_reads_[slot].read_us = std::min(time_reads_[slot].read_us, read_us);
    time_reads_[slot].at_us = now;
  }
  // A time the program has not seen before is news to it, like a key: its next key
  // test goes on without sleeping, so a wait that has just counted its last second
  // ends now and not at the next wake-up.
  const int64_t hundredths = wall - wall % 10'000;
  if (hundredths != last_time_read_) activity_ = true;
  last_time_read_ = hundredths;
  return DateTimeFromLocalWallUs(wall);
}

void Machine::SetLocalTime(const DateTime& dt) {
  wall_offset_us_ = LocalWallUsFromDateTime(dt) - clock_->LocalWallUs();
}

uint64_t Machine::NextTimeOfDayWakeUs() {
  const uint64_t now = NowUs();
  // Forget reads that are too old to matter.
  int kept = 0;
  for (int i = 0; i < time_read_count_; ++i) {
    if (now - time_reads_[i].at_us <= kTimeReadMemoryUs) time_reads_[kept++] = time_reads_[i];
  }
  time_read_count_ = kept;
  if (kept == 0) return kNever;
  const int64_t wall = clock_->LocalWallUs() + wall_offset_us_;
  int64_t into_second = wall % 1'000'000;
  if (into_second < 0) into_second += 1'000'000;
  // The next change of the second, then each remembered phase as it comes round, and
  // .90 of every second: a wait that counts seconds from the phase of its start caps
  // that phase at .90, so it can always count there, even after a busy stretch in which
  // the phase it waits for was read too long ago to be remembered.
  int64_t wait = 1'000'000 - into_second;
  wait = std::min(wait, kLatestPhaseUs > into_second ? kLatestPhaseUs - into_second
                                                     : kLatestPhaseUs + 1'000'000 - into_second);
  for (int i = 0; i < kept; ++i) {
    const TimeRead& read = time_reads_[i];
    // A phase from .90 on is met by the wake-up at .90; one read for too long is kept
    // while it is read, but no longer woken for (kPhaseChainUs).
    if (read.phase_us >= kLatestPhaseUs) continue;
    if (now - read.since_us > kPhaseChainUs) continue;
    const int64_t due =
        std::min(read.read_us + kPhaseReadSlackUs, read.phase_us + 10'000 - kPhaseEndMarginUs);
    int64_t until_phase = due - into_second;
    // Passed, or read in this pass of its hundredth already (the due is after the
    // hundredth's start): the next pass.
    const int64_t into_hundredth = into_second - read.phase_us;
    if (until_phase <= 0 ||
        (into_hundredth >= 0 && now - read.at_us <= static_cast<uint64_t>(into_hundredth))) {
      until_phase += 1'000'000;
    }
    wait = std::min(wait, until_phase);
  }
  return now + static_cast<uint64_t>(wait);
}

void Machine::DisableInterrupts() {
  Service();
  interrupt_flag_ = false;
}

void Machine::EnableInterrupts() {
  interrupt_flag_ = true;
  Service();
}

void Machine::RestoreFlags(uint16_t flags) {
  interrupt_flag_ = (flags & kFlagIf) != 0;
  Service();
}

void Machine::MapPorts(uint16_t first, uint16_t count, PortDevice* device) {
  for (uint32_t p = first; p < static_cast<uint32_t>(first) + count && p < 65536; ++p) {
    port_table_[p] = device;
  }
}

uint8_t Machine::In(uint16_t port) {
  clock_->Spend(1);
  Service();
  PortDevice* dev = port_table_[port];
  uint8_t value = 0xFF;
  if (dev != nullptr) {
    dev->Advance(NowUs());
    value = dev->In(port);
    next_event_us_ = std::min(next_event_us_, dev->NextEventUs());
    DeliverInterrupts();
  }
  if (port == spin_port_ && value == spin_value_ && !activity_) {
    if (++spin_count_ >= kSpinReadsBeforeWait) {
      spin_count_ = 0;
      WaitForEvent(NowUs() + kSpinWaitUs);
    }
  } else {
    spin_port_ = port;
    spin_value_ = value;
    spin_count_ = 0;
  }
  return value;
}

void Machine::Out(uint16_t port, uint8_t value) {
  clock_->Spend(1);
  Service();
  activity_ = true;
  spin_port_ = -1;
  PortDevice* dev = port_table_[port];
  if (dev == nullptr) return;
  dev->Advance(NowUs());
  dev->Out(port, value);
  next_event_us_ = std::min(next_event_us_, dev->NextEventUs());
  // A write can raise a request at once (the UART's transmitter-empty interrupt on an
  // IER write); the CPU takes it before the next instruction.
  DeliverInterrupts();
}

void Machine::AddDevice(Device* device) {
  devices_.push_back(device);
  next_event_us_ = 0;
}

void Machine::AddHostSource(HostSource* source) {
  sources_.push_back(source);
}

void Machine::RemoveHostSource(HostSource* source) {
  sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

void Machine::Service() {
  const uint64_t now = NowUs();
  if (now - last_host_pump_us_ >= kHostPumpIntervalUs) PumpHost(now);
  if (now >= next_event_us_) AdvanceDevices(now);
  DeliverInterrupts();
}

void Machine::PumpHost(uint64_t now) {
  last_host_pump_us_ = now;
  if (sources_.empty()) return;
  for (HostSource* s : sources_) s->Pump(now);
  // A host input may have given a device something to do.
  next_event_us_ = 0;
}

void Machine::AdvanceDevices(uint64_t now) {
  uint64_t next = kNever;
  for (Device* d : devices_) {
    d->Advance(now);
    next = std::min(next, d->NextEventUs());
  }
  next_event_us_ = next;
}

void Machine::DeliverInterrupts() {
  constexpr int kMaxNesting = 32;
  while (interrupt_flag_ && pic_ != nullptr && delivering_depth_ < kMaxNesting &&
         pic_->InterruptPending()) {
    const int vec = pic_->Acknowledge();
    if (vec < 0) break;
    InterruptHandler handler = vectors_[static_cast<uint8_t>(vec)];
    interrupt_flag_ = false;
    ++delivering_depth_;
    if (handler != nullptr) handler();
    --delivering_depth_;
    // IRET: the flags of the interrupted code come back, and they had IF set.
    interrupt_flag_ = true;
  }
}

void Machine::IdleKeyTest() {
  Service();
  const void* site = key_test_site_;
  key_test_site_ = nullptr;
  if (activity_) quiet_site_count_ = 0;
  const auto quiet_end = quiet_sites_.begin() + quiet_site_count_;
  // A place seen before in this quiet stretch is a loop polling; so are more places
  // than are kept.
  if (std::find(quiet_sites_.begin(), quiet_end, site) != quiet_end ||
      quiet_site_count_ == kQuietSites) {
    WaitForEvent(NowUs() + kMaxIdleSleepUs);
  } else {
    quiet_sites_[quiet_site_count_++] = site;
  }
  activity_ = false;
}

void Machine::WaitForEvent(uint64_t deadline_us) {
  if (!interrupt_flag_) return;  // never sleeps with interrupts off
  uint64_t now = NowUs();
  if (now >= next_event_us_) AdvanceDevices(now);
  uint64_t until = std::min(deadline_us, next_event_us_);
  until = std::min(until, NextTimeOfDayWakeUs());
  for (HostSource* s : sources_) {
    const uint64_t limit = s->WakeLimitUs();
    if (limit != kNever) until = std::min(until, now + limit);
  }
  if (until > now) {
    for (HostSource* s : sources_) s->BeforeSleep(now);
    clock_->WaitUntil(until, sources_);
    now = NowUs();
    PumpHost(now);
  }
  AdvanceDevices(now);
  DeliverInterrupts();
}

void Machine::Delay(uint64_t us) {
  const uint64_t target = NowUs() + us;
  for (;;) {
    Service();
    const uint64_t now = NowUs();
    if (now >= target) return;
    if (interrupt_flag_) {
      const uint64_t until = std::min(target, next_event_us_);
      if (until > now) {
        for (HostSource* s : sources_) s->BeforeSleep(now);
        clock_->WaitUntil(until, sources_);
        PumpHost(NowUs());
      }
    } else {
      clock_->WaitUntil(target, {});
    }
  }
}

}  // namespace pc
