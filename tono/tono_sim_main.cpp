// tono-sim: the unit stand-in on a pseudo-terminal, for trying DORV777 (or any
// terminal program) against a real tty, or served over the network as ser2net serves a
// serial port (RFC 2217). Prints the pty's path or the port's address, then runs the
// unit on real time until SIGINT or SIGTERM: on the simulated band, or with --audio and
// the like on a sound card or audio files as a modem that a real radio can use. Enter
// on its terminal or SIGUSR1 is the unit's power switch: off and on again.
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "pc/host/serial/com_port_server.h"
#include "tono/audio/sound_card.h"
#include "tono/modem/amtor_arq_modem.h"
#include "tono/radio/radio.h"
#include "tono/sim_unit.h"
#include "tono/unit/line_framing.h"
#include "tono/unit/unit.h"

namespace {

volatile sig_atomic_t g_stop = 0;
volatile sig_atomic_t g_repower = 0;

void OnSignal(int signo) {
  if (signo == SIGUSR1) {
    g_repower = 1;
  } else {
    g_stop = 1;
  }
}

// The terminal tono-sim was started from is read for Enter only while tono-sim is in its
// foreground: read from the background, it would be stopped.
bool MayReadTerminal() {
  if (isatty(STDIN_FILENO) == 0) return false;
  const pid_t foreground = tcgetpgrp(STDIN_FILENO);
  return foreground < 0 || foreground == getpgrp();
}

constexpr const char* kHelp =
    "usage: tono-sim [--seed N] [--quiet] [--rfc2217 PORT [--bind ADDRESS]] [--help]\n"
    "                [--version]\n"
    "       tono-sim [--audio DEVICE | --audio-in FILE|- --audio-out FILE|-]\n"
    "                [--audio-rate N] [--audio-raw] [--ptt HOW] [--ascii-bits 7|8]\n"
    "       tono-sim --audio-list\n"
    "\n"
    "Runs the DORV-777 stand-in for the TONO Theta-777 on a pseudo-terminal and prints\n"
    "the terminal's path, e.g. /dev/pts/5. Point the program at it with\n"
    "DORV_COM1=/dev/pts/5. Stop it with Ctrl-C.\n"
    "\n"
    "  --seed N   seed of the simulated band (default 1); the same seed gives the same\n"
    "             band\n"
    "  --quiet    no band: only what the unit answers and echoes\n"
    "  --rfc2217 PORT\n"
    "             serve the unit on TCP port PORT (0: a free one) as ser2net serves a\n"
    "             serial port, Telnet with COM-PORT-OPTION (RFC 2217), and print its\n"
    "             address, e.g. rfc2217://127.0.0.1:2001, for DORV_COM1; CTS, DSR and\n"
    "             DCD reach the program, DTR and RTS the unit. One program at a time:\n"
    "             a new connection takes the unit over\n"
    "  --bind ADDRESS\n"
    "             the address to serve on (default 127.0.0.1, this machine only).\n"
    "             RFC 2217 has no password and no encryption: anyone who reaches the\n"
    "             port can use the unit; reach it from elsewhere through ssh -L\n"
    "  --help     this text\n"
    "  --version  the version of DORV-777 it comes with\n"
    "\n"
    "With a radio: the unit sends and hears RTTY (Baudot), ASCII, CW and AMTOR (FEC,\n"
    "SEL-FEC and ARQ) as audio tones instead of the simulated band.\n"
    "  --audio DEVICE     capture and playback on one sound card (its number or name\n"
    "                     from --audio-list, a part of the name, or default)\n"
    "  --audio-list       the sound devices, then exit\n"
    "  --audio-in FILE    the receiver's audio from a WAV file (then silence), or - for\n"
    "                     standard input\n"
    "  --audio-out FILE   the transmitter's audio to a WAV file, or - for standard output\n"
    "                     (the pty's path then goes to standard error)\n"
    "  --audio-rate N     the card's sample rate, or the rate of raw audio (8000..192000)\n"
    "  --audio-raw        files and pipes are raw signed 16-bit mono, not WAV\n"
    "  --ptt HOW          keys the transmitter: rts:/dev/ttyUSB1, dtr:/dev/ttyUSB1,\n"
    "                     rig:localhost:4532 (Hamlib's rigctld) or none (VOX; default)\n"
    "  --ascii-bits N     ASCII goes out with 7 (default) or 8 data bits\n"
    "\n"
    "DORV_SIM_FIRST_CALL_S=N in the environment has the band's first station call CQ\n"
    "N seconds after the start (by default 40 to 120 seconds, as the seed chooses).\n"
    "\n"
    "A pty has no modem lines: DTR and RTS are taken as on, DSR and DCD cannot be\n"
    "shown, and CTS flow control cannot be signalled. Instead, while the unit's\n"
    "transmit buffer is nearly full tono-sim stops reading the pty, so what the\n"
    "program sends waits in the pty in order, commands included, until there is room.\n"
    "The line speed set on the pty does not matter: the unit takes every byte as\n"
    "1200 bit/s 8N1.\n"
    "\n"
    "The unit's power switch: Enter on this terminal, or SIGUSR1 (kill -USR1 PID),\n"
    "switches it off and on again, as DORV777's \"Re-Power TONO Then Press Any Key\"\n"
    "asks. It comes back as at power-on: BAUDOT, every switch off, no codes stored.\n";

uint64_t MonotonicUs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1'000'000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

bool ParseNumber(const char* text, uint32_t& number) {
  char* end = nullptr;
  errno = 0;
  const unsigned long value = std::strtoul(text, &end, 0);
  if (errno != 0 || end == text || *end != '\0' || value > UINT32_MAX) return false;
  number = static_cast<uint32_t>(value);
  return true;
}

// The listening socket on address:port, or -1 with the reason on standard error.
int Listen(const std::string& address, const std::string& port) {
  struct addrinfo hints {};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  struct addrinfo* found = nullptr;
  if (const int e = getaddrinfo(address.c_str(), port.c_str(), &hints, &found); e != 0) {
    std::fprintf(stderr, "tono-sim: %s port %s: %s\n", address.c_str(), port.c_str(),
                 gai_strerror(e));
    return -1;
  }
  int fd = -1;
  int error = 0;
  for (const struct addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
    fd = socket(a->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (fd >= 0 && bind(fd, a->ai_addr, a->ai_addrlen) == 0 && listen(fd, 4) == 0) break;
    error = errno;
    if (fd >= 0) close(fd);
    fd = -1;
  }
  freeaddrinfo(found);
  if (fd < 0) {
    std::fprintf(stderr, "tono-sim: %s port %s: %s\n", address.c_str(), port.c_str(),
                 std::strerror(error));
  }
  return fd;
}

std::string ServedAddress(int fd) {
  sockaddr_storage sa{};
  socklen_t size = sizeof sa;
  getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &size);
  char host[NI_MAXHOST] = {};
  char port[NI_MAXSERV] = {};
  getnameinfo(reinterpret_cast<sockaddr*>(&sa), size, host, sizeof host, port, sizeof port,
              NI_NUMERICHOST | NI_NUMERICSERV);
  const bool v6 = sa.ss_family == AF_INET6;
  return std::string("rfc2217://") + (v6 ? "[" : "") + host + (v6 ? "]" : "") + ":" + port;
}

// The unit served over RFC 2217 until a signal ends it: one program at a time, its
// bytes straight to the unit (CTS holds a well-behaved program back), the unit's
// bytes and modem lines to it.
int ServeRfc2217(const tono::SimOptions& options, int listener, const sigset_t& during_wait) {
  std::unique_ptr<pc::SerialLine> unit = tono::MakeSimUnit(options);
  pc::host::ComPortServer server(tono::kUnitLine);
  const uint64_t start_us = MonotonicUs();
  int client = -1;
  std::string out;  // for the program, escaped
  std::string data;
  bool dtr = false, rts = false;
  const auto drop_client = [&] {
    if (client >= 0) close(client);
    client = -1;
    out.clear();
    dtr = rts = false;
    unit->SetControl(false, false);
  };
  while (g_stop == 0) {
    const uint64_t now = MonotonicUs() - start_us;
    unit->Advance(now);
    if (g_repower != 0) {
      g_repower = 0;
      tono::PowerCycle(*unit);
      std::fputs("tono-sim: the unit was switched off and on\n", stderr);
    }
    if (client >= 0) {
      if (server.dtr() != dtr || server.rts() != rts) {
        dtr = server.dtr();
        rts = server.rts();
        unit->SetControl(dtr, rts);
      }
      server.UpdateModem(unit->Modem(), out);
      pc::RxByte rx;
      while (out.size() < 4096 && unit->Receive(now, rx)) {
        pc::host::TelnetComPort::AppendData(&rx.value, 1, out);
      }
      while (!out.empty()) {
        const ssize_t n = send(client, out.data(), out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0) break;
        out.erase(0, static_cast<std::size_t>(n));
      }
    }
    const uint64_t next = unit->NextEventUs();
    int timeout_ms = 1000;
    if (next != pc::kNever) {
      const uint64_t wait_us = next > now ? next - now : 0;
      timeout_ms = static_cast<int>(std::min<uint64_t>((wait_us + 999) / 1000, 1000));
    }
    // CTS comes back on its own as the unit sends: look again soon while it is off.
    if (!unit->Modem().cts) timeout_ms = std::min(timeout_ms, 20);
    pollfd fds[2] = {{listener, POLLIN, 0}, {client, POLLIN, 0}};
    if (!out.empty()) fds[1].events |= POLLOUT;
    timespec ts{timeout_ms / 1000, (timeout_ms % 1000) * 1'000'000L};
    const int ready = ppoll(fds, client >= 0 ? 2 : 1, &ts, &during_wait);
    if (ready < 0) {
      if (errno == EINTR) continue;
      std::perror("tono-sim: poll");
      break;
    }
    if ((fds[0].revents & POLLIN) != 0) {
      const int fresh = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fresh >= 0) {
        drop_client();
        client = fresh;
        const int on = 1;
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        server.Start(out);
      }
    }
    if (client >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      uint8_t buffer[512];
      const ssize_t n = recv(client, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        drop_client();
        continue;
      }
      data.clear();
      if (n > 0) server.Feed(buffer, static_cast<std::size_t>(n), data, out);
      const uint64_t at = MonotonicUs() - start_us;
      for (char c : data) unit->Transmit(at, static_cast<uint8_t>(c));
    }
  }
  drop_client();
  close(listener);
  return 0;
}

int ListAudioDevices() {
  std::vector<tono::audio::DeviceInfo> devices;
  std::string error;
  if (!tono::audio::ListDevices(devices, error)) {
    std::fprintf(stderr, "tono-sim: %s\n", error.c_str());
    return 1;
  }
  if (devices.empty()) std::puts("no sound devices");
  for (const tono::audio::DeviceInfo& d : devices) {
    std::printf("%3d  %-40s %-6s in %d out %d  %.0f Hz\n", d.index, d.name.c_str(),
                d.host_api.c_str(), d.inputs, d.outputs, d.default_rate);
  }
  return 0;
}

// The card's latencies count in AMTOR ARQ's round trip at both stations: with a like
// card at the other end and kRadiosMs for the radios and the path, the rest of the
// round trip is what capture and playback together may take here.
constexpr double kRadiosMs = 30;

void ReportCardLatency(const tono::audio::SoundCard& card) {
  constexpr double kRoundTripMs = tono::modem::amtor::ArqModem::kMaxRoundTripMs;
  constexpr double kCardMs = (kRoundTripMs - kRadiosMs) / 2;
  const double both = card.input_latency_ms() + card.output_latency_ms();
  std::fprintf(stderr, "tono-sim: sound card at %u Hz: input latency %.1f ms, output %.1f ms\n",
               card.rate(), card.input_latency_ms(), card.output_latency_ms());
  if (both > kCardMs) {
    std::fprintf(stderr,
                 "tono-sim: AMTOR ARQ may not link: %.1f ms of card latency here, and as "
                 "much at the other station, leave too little of the %.0f ms round trip "
                 "the turns allow\n",
                 both, kRoundTripMs);
  }
}

}  // namespace

int main(int argc, char** argv) {
  tono::SimOptions options;
  bool serve = false;
  uint32_t served_port = 0;
  std::string bind_address = "127.0.0.1";
  tono::radio::RadioOptions radio_options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::fputs("tono-sim (DORV-777) " DORV_VERSION "\n", stdout);
      return 0;
    }
    if (arg == "--audio-list") return ListAudioDevices();
    uint32_t number = 0;
    if (arg == "--quiet") {
      options.quiet = true;
    } else if (arg == "--seed" && has_value && ParseNumber(argv[i + 1], options.seed)) {
      ++i;
    } else if (arg == "--audio" && has_value) {
      radio_options.device = argv[++i];
    } else if (arg == "--audio-in" && has_value) {
      radio_options.in_path = argv[++i];
    } else if (arg == "--audio-out" && has_value) {
      radio_options.out_path = argv[++i];
    } else if (arg == "--audio-rate" && has_value && ParseNumber(argv[i + 1], number)) {
      radio_options.rate = number;
      ++i;
    } else if (arg == "--audio-raw") {
      radio_options.raw = true;
    } else if (arg == "--ptt" && has_value) {
      radio_options.ptt = argv[++i];
    } else if (arg == "--ascii-bits" && has_value && ParseNumber(argv[i + 1], number) &&
               (number == 7 || number == 8)) {
      radio_options.ascii_bits = static_cast<uint8_t>(number);
      ++i;
    } else if (arg == "--rfc2217" && i + 1 < argc && ParseNumber(argv[i + 1], served_port) &&
               served_port <= 65535) {
      serve = true;
      ++i;
    } else if (arg == "--bind" && i + 1 < argc) {
      bind_address = argv[++i];
    } else {
      std::fprintf(stderr, "tono-sim: bad argument %s\n%s", arg.c_str(), kHelp);
      return 2;
    }
  }
  if (!radio_options.device.empty() &&
      (!radio_options.in_path.empty() || !radio_options.out_path.empty())) {
    std::fprintf(stderr, "tono-sim: --audio and --audio-in/--audio-out do not go together\n");
    return 2;
  }
  // With a radio the band is the real one.
  const bool on_radio = radio_options.Active();
  if (on_radio && serve) {
    std::fprintf(stderr, "tono-sim: --rfc2217 serves the simulated band only, not a radio\n");
    return 2;
  }
  tono::radio::Radio radio;
  if (on_radio) {
    std::string error;
    if (!radio.Open(radio_options, error)) {
      std::fprintf(stderr, "tono-sim: %s\n", error.c_str());
      return 2;
    }
    if (const tono::audio::SoundCard* card = radio.card(); card != nullptr) {
      ReportCardLatency(*card);
    }
  }
  if (const char* first_call = std::getenv("DORV_SIM_FIRST_CALL_S");
      first_call != nullptr && *first_call != '\0') {
    uint32_t seconds = 0;
    if (ParseNumber(first_call, seconds)) {
      options.first_call_us = uint64_t{seconds} * 1'000'000u;
    } else {
      std::fprintf(stderr, "tono-sim: DORV_SIM_FIRST_CALL_S: \"%s\" is not a number\n", first_call);
    }
  }

  int listener = -1;
  if (serve) {
    listener = Listen(bind_address, std::to_string(served_port));
    if (listener < 0) return 1;
  }

  int master = -1;
  int slave = -1;
  char slave_name[256] = {};
  if (!serve) {
    if (openpty(&master, &slave, slave_name, nullptr, nullptr) != 0) {
      std::perror("tono-sim: openpty");
      return 1;
    }
    termios tio{};
    if (tcgetattr(slave, &tio) == 0) {
      cfmakeraw(&tio);
      cfsetispeed(&tio, B1200);
      cfsetospeed(&tio, B1200);
      tcsetattr(slave, TCSANOW, &tio);
    }
    // The slave stays open here so the master does not hang up while no program has
    // the port open; the program that opens it reads what the unit sends.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  }

  sigset_t block;
  sigemptyset(&block);
  sigaddset(&block, SIGINT);
  sigaddset(&block, SIGTERM);
  sigaddset(&block, SIGUSR1);
  sigprocmask(SIG_BLOCK, &block, nullptr);
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGUSR1, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);
  sigset_t during_wait;
  sigprocmask(SIG_BLOCK, nullptr, &during_wait);
  sigdelset(&during_wait, SIGINT);
  sigdelset(&during_wait, SIGTERM);
  sigdelset(&during_wait, SIGUSR1);

  if (serve) {
    std::printf("%s\n", ServedAddress(listener).c_str());
    std::fflush(stdout);
    return ServeRfc2217(options, listener, during_wait);
  }
  // With the transmitter's audio on standard output, the pty's path goes to stderr.
  std::FILE* path_out = radio_options.out_path == "-" ? stderr : stdout;
  std::fprintf(path_out, "%s\n", slave_name);
  std::fflush(path_out);

  auto unit = std::make_unique<tono::Unit>(on_radio ? nullptr : tono::MakeBand(options));
  if (on_radio) unit->AttachAir(&radio.air());
  unit->SetControl(true, true);  // no modem lines on a pty
  std::string last_fault;        // the radio's last fault, shown once until it changes
  const uint64_t start_us = MonotonicUs();
  std::deque<uint8_t> held;   // read from the pty, waiting for room in the unit
  std::string out;            // taken from the unit, waiting for room in the pty
  bool terminal_open = true;  // no end of file on standard input yet

  while (g_stop == 0) {
    const uint64_t now = MonotonicUs() - start_us;
    if (on_radio) {
      std::string fault;
      if (!radio.Pump(now, fault) && fault != last_fault) {
        std::fprintf(stderr, "tono-sim: %s\n", fault.c_str());
        unit->ReportToPc("*** " + fault + " ***");
      }
      last_fault = fault;
    }
    unit->Advance(now);
    if (g_repower != 0) {
      g_repower = 0;
      tono::PowerCycle(*unit);
      held.clear();  // what the PC sent to the unit that was off is lost
      std::fputs("tono-sim: the unit was switched off and on\n", stderr);
    }
    while (!held.empty() && unit->Modem().cts) {
      unit->Transmit(now, held.front());
      held.pop_front();
    }
    pc::RxByte rx;
    while (out.size() < 256 && unit->Receive(now, rx)) out += static_cast<char>(rx.value);
    if (!out.empty()) {
      const ssize_t n = write(master, out.data(), out.size());
      if (n > 0) out.erase(0, static_cast<std::size_t>(n));
    }

    const bool room = unit->Modem().cts;
    const uint64_t next = unit->NextEventUs();
    int timeout_ms = 1000;
    if (next != pc::kNever) {
      const uint64_t wait_us = next > now ? next - now : 0;
      timeout_ms = static_cast<int>(std::min<uint64_t>((wait_us + 999) / 1000, 1000));
    }
    // CTS comes back on its own as the unit sends; look again soon while it is off.
    if (!room) timeout_ms = std::min(timeout_ms, 50);
    if (on_radio)
      timeout_ms = std::min(timeout_ms, static_cast<int>(tono::radio::Radio::kStepUs / 1000));

    short events = 0;
    if (room && held.empty()) events |= POLLIN;
    if (!out.empty()) events |= POLLOUT;
    pollfd pfd[2] = {{master, events, 0}, {-1, POLLIN, 0}};
    if (terminal_open && MayReadTerminal()) pfd[1].fd = STDIN_FILENO;
    timespec ts{timeout_ms / 1000, (timeout_ms % 1000) * 1'000'000L};
    const int ready = ppoll(pfd, 2, &ts, &during_wait);
    if (ready < 0) {
      if (errno == EINTR) continue;
      std::perror("tono-sim: poll");
      break;
    }
    if (ready > 0 && (pfd[0].revents & POLLIN) != 0) {
      uint8_t buffer[64];
      const ssize_t n = read(master, buffer, sizeof buffer);
      for (ssize_t i = 0; i < n; ++i) held.push_back(buffer[i]);
    }
    if (ready > 0 && (pfd[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      char typed[64];
      const ssize_t n = read(STDIN_FILENO, typed, sizeof typed);
      if (n <= 0 && !(n < 0 && errno == EINTR)) terminal_open = false;
      for (ssize_t i = 0; i < n; ++i) {
        if (typed[i] == '\n') g_repower = 1;
      }
    }
  }
  close(master);
  close(slave);
  return 0;
}
