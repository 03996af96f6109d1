// How long a byte written to a pty takes to reach the UART's interrupt handler on the
// host backend, and whether a 1200 bit/s stream arrives there complete and in order.
//
// The virtual PC is booted on the host clock with COM1 on a pty whose master end this
// program holds. A handler on IRQ 4 (vector 0Ch), installed as DORV777 installs its
// own, stamps every received byte with steady_clock; a second thread writes bytes to the
// master with their own stamps, while the main thread idles on BIOS key tests as the
// programs do. Two phases:
//   latency  single bytes 20-40 ms apart (default 100): median, 99th percentile, max
//   stream   120 characters per second for 60 s: complete, in order, latency, CPU share
//
//   serial_latency [--count N] [--stream-seconds S] [--stream-rate CHARS_PER_S]
//                  [--speed BITS_PER_S]
//
// --speed is the UART's speed as int 14h sets it (110 to 9600 bit/s, 1200 by default):
// with --stream-rate it shows the cost per character of the virtual PC from a slow line
// to eight times the unit's (9600 bit/s and 960 characters per second).
//
// At 120 characters per second the stream is exactly as fast as the 1200 bit/s UART
// takes characters, so every hiccup of the writer leaves a backlog that never drains:
// its latency is the queue's, not the path's. A slower rate shows the path alone.
#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "pc/bios/bios.h"
#include "pc/boot/pc.h"
#include "pc/host/process/host_clock.h"
#include "pc/host/serial/serial_tty.h"
#include "pc/hw/pic.h"
#include "pc/hw/uart.h"
#include "pc/machine/machine.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr uint16_t kCom1Base = 0x3F8;
constexpr uint8_t kIrq4Vector = 0x0C;
constexpr uint8_t kIrq4MaskBit = 0x10;
constexpr uint16_t kPicCommand = 0x20, kPicMask = 0x21;
constexpr uint8_t kInitPort = 0x00, kTestKey = 0x01;
// int 14h's speed codes (bits 7-5 of AL), with 8N1 in the low bits.
struct SpeedCode {
  long bps;
  uint8_t code;
};
constexpr SpeedCode kSpeedCodes[] = {{110, 0x00},  {150, 0x20},  {300, 0x40},  {600, 0x60},
                                     {1200, 0x80}, {2400, 0xA0}, {4800, 0xC0}, {9600, 0xE0}};
constexpr uint8_t k8N1 = 0x03;

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now().time_since_epoch())
      .count();
}

struct Stamped {
  uint8_t byte = 0;
  int64_t at_ns = 0;
};

// Written by the handler only, on the program's thread; sized before each phase.
std::vector<Stamped> g_arrivals;
size_t g_arrival_limit = 0;

void RxHandler() {
  const uint8_t lsr = pc::In(kCom1Base + pc::kUartLsr);
  if ((lsr & pc::kLsrDataReady) != 0) {
    const uint8_t byte = pc::In(kCom1Base + pc::kUartRbr);
    if (g_arrivals.size() < g_arrival_limit) g_arrivals.push_back({byte, NowNs()});
  }
  pc::Out(kPicCommand, pc::kPicNonSpecificEoi);
}

// The main thread's idle loop: key tests until the bytes are in or the time is up.
void IdleUntil(size_t count, int64_t deadline_ns) {
  while (g_arrivals.size() < count && NowNs() < deadline_ns) {
    pc::Regs r;
    r.set_ah(kTestKey);
    pc::bios::Int16(r);
  }
}

uint8_t PatternByte(size_t i) {
  return static_cast<uint8_t>(32 + i % 95);
}

struct Stats {
  double median_ms = 0, p99_ms = 0, max_ms = 0;
};

Stats LatencyStats(const std::vector<Stamped>& sent, const std::vector<Stamped>& got) {
  std::vector<double> ms;
  const size_t n = std::min(sent.size(), got.size());
  for (size_t i = 0; i < n; ++i) {
    ms.push_back(static_cast<double>(got[i].at_ns - sent[i].at_ns) / 1e6);
  }
  Stats s;
  if (ms.empty()) return s;
  std::sort(ms.begin(), ms.end());
  s.median_ms = ms[ms.size() / 2];
  s.p99_ms = ms[std::min(ms.size() - 1, (ms.size() * 99) / 100)];
  s.max_ms = ms.back();
  return s;
}

// The first index where what arrived differs from what was sent, or the count of both
// when they agree.
size_t FirstMismatch(const std::vector<Stamped>& sent, const std::vector<Stamped>& got) {
  const size_t n = std::min(sent.size(), got.size());
  for (size_t i = 0; i < n; ++i) {
    if (sent[i].byte != got[i].byte) return i;
  }
  return n;
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void WriteByte(int fd, uint8_t byte) {
  while (::write(fd, &byte, 1) != 1) {
    if (errno != EINTR && errno != EAGAIN) {
      std::perror("serial_latency: write");
      std::exit(1);
    }
  }
}

bool ParseArgs(int argc, char** argv, size_t& count, double& stream_s, double& rate,
               uint8_t& speed_code) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--count" && i + 1 < argc) {
      count = static_cast<size_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (arg == "--stream-seconds" && i + 1 < argc) {
      stream_s = std::strtod(argv[++i], nullptr);
    } else if (arg == "--stream-rate" && i + 1 < argc) {
      rate = std::strtod(argv[++i], nullptr);
    } else if (arg == "--speed" && i + 1 < argc) {
      const long bps = std::strtol(argv[++i], nullptr, 10);
      const auto* e = std::find_if(std::begin(kSpeedCodes), std::end(kSpeedCodes),
                                   [bps](const SpeedCode& c) { return c.bps == bps; });
      if (e == std::end(kSpeedCodes)) return false;
      speed_code = e->code;
    } else {
      std::fprintf(stderr,
                   "usage: serial_latency [--count N] [--stream-seconds S] "
                   "[--stream-rate CHARS_PER_S] [--speed BITS_PER_S]\n");
      return false;
    }
  }
  return count > 0 && stream_s >= 0 && rate > 0;
}

}  // namespace

int main(int argc, char** argv) {
  size_t count = 100;
  double stream_s = 60.0;
  double rate = 120.0;
  uint8_t speed_code = 0x80;  // 1200 bit/s
  if (!ParseArgs(argc, argv, count, stream_s, rate, speed_code)) return 2;

  int master = -1, slave = -1;
  char slave_name[256] = {};
  if (openpty(&master, &slave, slave_name, nullptr, nullptr) != 0) {
    std::perror("serial_latency: openpty");
    return 1;
  }
  termios raw{};
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);

  pc::host::HostClock clock;
  pc::host::SerialTty tty;
  std::string why;
  if (!tty.Open(slave_name, why)) {
    std::fprintf(stderr, "serial_latency: %s: %s\n", slave_name, why.c_str());
    return 1;
  }
  pc::PcConfig config;
  config.com[0] = &tty;
  config.mouse = false;
  pc::BootPc(&clock, config);
  pc::machine().AddHostSource(&tty);

  // The program's side, as DORV777 opens its port.
  pc::Regs init;
  init.set_ah(kInitPort);
  init.set_al(static_cast<uint8_t>(speed_code | k8N1));
  init.dx = 0;
  pc::bios::Int14(init);
  pc::SetVector(kIrq4Vector, RxHandler);
  pc::Out(kCom1Base + pc::kUartMcr, pc::kMcrDtr | pc::kMcrRts | pc::kMcrOut2);
  pc::Out(kCom1Base + pc::kUartIer, pc::kIerRxData);
  pc::Out(kPicMask, static_cast<uint8_t>(pc::In(kPicMask) & ~kIrq4MaskBit));

  // Latency: single bytes, spaced so each finds the line idle.
  std::vector<Stamped> sent;
  sent.reserve(count);
  g_arrivals.clear();
  g_arrivals.reserve(count);
  g_arrival_limit = count;
  std::thread writer([&] {
    std::mt19937 rng(777);
    std::uniform_int_distribution<int> gap_ms(20, 40);
    for (size_t i = 0; i < count; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(gap_ms(rng)));
      sent.push_back({PatternByte(i), NowNs()});
      WriteByte(master, PatternByte(i));
    }
  });
  IdleUntil(count, NowNs() + static_cast<int64_t>(count) * 40'000'000 + 5'000'000'000);
  writer.join();
  const Stats single = LatencyStats(sent, g_arrivals);
  const size_t single_ok = FirstMismatch(sent, g_arrivals);
  std::printf("latency, single bytes: %zu sent, %zu arrived, %zu in order\n", sent.size(),
              g_arrivals.size(), single_ok);
  std::printf("  pty write -> handler: median %.3f ms, p99 %.3f ms, max %.3f ms\n",
              single.median_ms, single.p99_ms, single.max_ms);

  if (stream_s > 0) {
    const auto chars = static_cast<size_t>(stream_s * rate);
    std::vector<Stamped> stream_sent;
    stream_sent.reserve(chars);
    g_arrivals.clear();
    g_arrivals.reserve(chars);
    g_arrival_limit = chars;
    const double cpu0 = CpuSeconds();
    const int64_t t0 = NowNs();
    std::thread stream_writer([&] {
      const auto interval_ns = static_cast<int64_t>(1e9 / rate);
      for (size_t i = 0; i < chars; ++i) {
        const int64_t due = t0 + static_cast<int64_t>(i) * interval_ns;
        const int64_t wait = due - NowNs();
        if (wait > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
        stream_sent.push_back({PatternByte(i), NowNs()});
        WriteByte(master, PatternByte(i));
      }
    });
    IdleUntil(chars, t0 + static_cast<int64_t>((stream_s + 5.0) * 1e9));
    stream_writer.join();
    const double elapsed_s = static_cast<double>(NowNs() - t0) / 1e9;
    const double cpu_s = CpuSeconds() - cpu0;
    const Stats st = LatencyStats(stream_sent, g_arrivals);
    const size_t in_order = FirstMismatch(stream_sent, g_arrivals);
    const bool complete = g_arrivals.size() == chars && in_order == chars;
    std::printf("stream, %.0f chars/s for %.0f s: %zu sent, %zu arrived, %s\n", rate, stream_s,
                chars, g_arrivals.size(),
                complete ? "complete and in order"
                         : ("first difference at " + std::to_string(in_order)).c_str());
    std::printf("  pty write -> handler: median %.3f ms, p99 %.3f ms, max %.3f ms\n", st.median_ms,
                st.p99_ms, st.max_ms);
    std::printf("  CPU %.3f%% of one core (both threads) over %.1f s\n", 100.0 * cpu_s / elapsed_s,
                elapsed_s);
    if (!complete) {
      if (in_order < g_arrivals.size() && in_order < stream_sent.size()) {
        std::printf(
            "  at %zu: sent '%c' at %.3f s, got '%c' at %.3f s\n", in_order,
            stream_sent[in_order].byte, static_cast<double>(stream_sent[in_order].at_ns - t0) / 1e9,
            g_arrivals[in_order].byte, static_cast<double>(g_arrivals[in_order].at_ns - t0) / 1e9);
      }
      return 1;
    }
  }
  tty.Close();
  ::close(slave);
  ::close(master);
  return single_ok == count ? 0 : 1;
}
