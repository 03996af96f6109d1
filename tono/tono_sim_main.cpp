// tono-sim: the unit stand-in on a pseudo-terminal, for trying DORV777 (or any
// terminal program) against a real tty. Prints the pty's path, then runs the unit on
// real time until SIGINT or SIGTERM: on the simulated band, or with --audio and the
// like on a sound card or audio files as a modem that a real radio can use.
#include <fcntl.h>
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

#include "tono/audio/sound_card.h"
#include "tono/radio/radio.h"
#include "tono/unit.h"

namespace {

volatile sig_atomic_t g_stop = 0;

void OnSignal(int) {
  g_stop = 1;
}

constexpr const char* kHelp =
    "usage: tono-sim [--seed N] [--quiet] [--help] [--version]\n"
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
    "  --help     this text\n"
    "  --version  the version of DORV-777 it comes with\n"
    "\n"
    "With a radio: the unit sends and hears RTTY (Baudot), ASCII, CW and AMTOR FEC as\n"
    "audio tones instead of the simulated band.\n"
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
    "1200 bit/s 8N1.\n";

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

}  // namespace

int main(int argc, char** argv) {
  tono::SimOptions options;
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
  if (on_radio) options.quiet = true;
  tono::radio::Radio radio;
  if (on_radio) {
    std::string error;
    if (!radio.Open(radio_options, error)) {
      std::fprintf(stderr, "tono-sim: %s\n", error.c_str());
      return 2;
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

  int master = -1;
  int slave = -1;
  char slave_name[256] = {};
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

  sigset_t block;
  sigemptyset(&block);
  sigaddset(&block, SIGINT);
  sigaddset(&block, SIGTERM);
  sigprocmask(SIG_BLOCK, &block, nullptr);
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);
  sigset_t during_wait;
  sigprocmask(SIG_BLOCK, nullptr, &during_wait);
  sigdelset(&during_wait, SIGINT);
  sigdelset(&during_wait, SIGTERM);

  // With the transmitter's audio on standard output, the pty's path goes to stderr.
  std::FILE* path_out = radio_options.out_path == "-" ? stderr : stdout;
  std::fprintf(path_out, "%s\n", slave_name);
  std::fflush(path_out);

  auto unit = std::make_unique<tono::Unit>(options);
  if (on_radio) unit->AttachAir(&radio.air());
  unit->SetControl(true, true);  // no modem lines on a pty
  std::string last_fault;        // the radio's last fault, shown once until it changes
  const uint64_t start_us = MonotonicUs();
  std::deque<uint8_t> held;  // read from the pty, waiting for room in the unit
  std::string out;           // taken from the unit, waiting for room in the pty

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
    pollfd pfd{master, events, 0};
    timespec ts{timeout_ms / 1000, (timeout_ms % 1000) * 1'000'000L};
    const int ready = ppoll(&pfd, 1, &ts, &during_wait);
    if (ready < 0) {
      if (errno == EINTR) continue;
      std::perror("tono-sim: poll");
      break;
    }
    if (ready > 0 && (pfd.revents & POLLIN) != 0) {
      uint8_t buffer[64];
      const ssize_t n = read(master, buffer, sizeof buffer);
      for (ssize_t i = 0; i < n; ++i) held.push_back(buffer[i]);
    }
  }
  close(master);
  close(slave);
  return 0;
}
