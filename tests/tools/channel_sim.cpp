// channel-sim: the radio path between two tono-sims on raw audio pipes. What station A
// keys reaches B and what B keys reaches A, each way delayed, moved in frequency,
// optionally faded, and with white Gaussian noise at an SNR in 3 kHz (on the silences
// too, so a receiver hears the band's hiss between the turns).
//
//   mkfifo a.tx a.rx b.tx b.rx
//   channel-sim --a-tx a.tx --a-rx a.rx --b-tx b.tx --b-rx b.rx --snr 10 --offset 20 &
//   tono-sim --audio-raw --audio-rate 8000 --audio-in a.rx --audio-out a.tx &
//   tono-sim --audio-raw --audio-rate 8000 --audio-in b.rx --audio-out b.tx &
//
// The channel has no clock of its own: each tono-sim paces its pipes on the host clock
// and writes a sample out for every sample it reads, silence while it does not transmit.
// The channel passes each sample on as it comes, behind the delay's worth of noise put
// in each receiver's pipe at the start, so the delay holds sample for sample however
// late either side runs; a delay shorter than the two stations' pumping (a few ms each)
// would slow both below real time. It ends when a station's audio ends.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "tests/tono/modem/audio_path.h"
#include "tono/audio/audio_file.h"
#include "tono/modem/modulator.h"

namespace {

using tono::modem::AudioPath;
using tono::modem::Channel;

constexpr const char* kUsage =
    "usage: channel-sim --a-tx FIFO --a-rx FIFO --b-tx FIFO --b-rx FIFO [--rate N]\n"
    "                   [--snr DB] [--offset HZ] [--delay MS] [--fade HZ] [--seed N]\n"
    "\n"
    "Links two tono-sims run with --audio-raw --audio-rate N --audio-in RX --audio-out TX:\n"
    "what one transmits reaches the other's receiver. The FIFOs are opened in the order\n"
    "given above (each tono-sim opens its --audio-in first), so the three start in any\n"
    "order.\n"
    "  --rate N     the stations' sample rate (default 8000)\n"
    "  --snr DB     the signal to noise ratio in 3 kHz (default 10); noise is on the\n"
    "               silences too\n"
    "  --offset HZ  the frequency offset, A to B; B to A the opposite (default 0)\n"
    "  --delay MS   the path's delay each way (default 40, at least 20)\n"
    "  --fade HZ    flat Rayleigh fading of the amplitude with this Doppler spread\n"
    "               (default 0: none)\n"
    "  --seed N     the noise's and the fading's seed (default 1)\n";

// A keyed tone's power: what the SNR is measured against.
constexpr double kSignalPower =
    tono::modem::Modulator::kAmplitude * tono::modem::Modulator::kAmplitude / 2.0;
constexpr double kMinDelayMs = 20;
constexpr std::size_t kPendingLimit = 1u << 20;  // bytes waiting for a receiver

// Clarke's model by a sum of sinusoids: a gain whose power averages 1, fading as the
// magnitude of a complex Gaussian whose spectrum spreads spread_hz either side.
class Fading {
 public:
  static constexpr int kPaths = 16;

  Fading(double rate, double spread_hz, uint32_t seed) : step_(2 * std::numbers::pi / rate) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> angle(0, 2 * std::numbers::pi);
    for (int n = 0; n < kPaths; ++n) {
      const double arrival = angle(rng);
      hz_[n] = spread_hz * std::cos(arrival);
      phase_i_[n] = angle(rng);
      phase_q_[n] = angle(rng);
    }
  }

  double Next() {
    double i = 0;
    double q = 0;
    const double t = static_cast<double>(sample_++) * step_;
    for (int n = 0; n < kPaths; ++n) {
      i += std::cos(hz_[n] * t + phase_i_[n]);
      q += std::cos(hz_[n] * t + phase_q_[n]);
    }
    return std::sqrt((i * i + q * q) / kPaths);
  }

 private:
  double step_;
  double hz_[kPaths] = {};
  double phase_i_[kPaths] = {};
  double phase_q_[kPaths] = {};
  uint64_t sample_ = 0;
};

// One way: a station's transmitter to the other's receiver.
struct Way {
  Way(double rate, const Channel& ch, double fade_hz)
      : path(rate, ch, 0, kSignalPower), fading(rate, fade_hz, ch.seed + 100), fade(fade_hz > 0) {}

  // Passes samples of the transmitter (raw s16 bytes, a sample split between reads kept)
  // on to the receiver's queue.
  void Carry(const uint8_t* data, std::size_t size) {
    carry.insert(carry.end(), data, data + size);
    std::size_t i = 0;
    for (; i + 1 < carry.size(); i += 2) {
      const auto v = static_cast<int16_t>(carry[i] | (carry[i + 1] << 8));
      Queue(static_cast<float>(v) / 32768.0F);
    }
    carry.erase(carry.begin(), carry.begin() + static_cast<std::ptrdiff_t>(i));
  }

  void Queue(float x) {
    const double gain = fade ? fading.Next() : 1.0;
    const int16_t out = tono::audio::ToPcm16(path.Pass(static_cast<float>(x * gain)));
    pending.push_back(static_cast<char>(out & 0xFF));
    pending.push_back(static_cast<char>((out >> 8) & 0xFF));
  }

  AudioPath path;
  Fading fading;
  bool fade;
  int tx_fd = -1;  // the sending station's audio out
  int rx_fd = -1;  // the receiving station's audio in
  std::vector<uint8_t> carry;
  std::string pending;
};

bool Number(const char* text, double& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtod(text, &end);
  return errno == 0 && end != text && *end == '\0' && std::isfinite(value);
}

int OpenFifo(const std::string& path, int flags) {
  const int fd = open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) std::fprintf(stderr, "channel-sim: %s: %s\n", path.c_str(), std::strerror(errno));
  return fd;
}

}  // namespace

int main(int argc, char** argv) {
  std::string a_tx, a_rx, b_tx, b_rx;
  double rate = 8000, snr_db = 10, offset_hz = 0, delay_ms = 40, fade_hz = 0, seed = 1;
  for (int i = 1; i < argc; i += 2) {  // each option and its value
    const std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    bool ok = value != nullptr;
    if (arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (!ok) {
    } else if (arg == "--a-tx") {
      a_tx = value;
    } else if (arg == "--a-rx") {
      a_rx = value;
    } else if (arg == "--b-tx") {
      b_tx = value;
    } else if (arg == "--b-rx") {
      b_rx = value;
    } else if (arg == "--rate") {
      ok = Number(value, rate) && rate >= tono::audio::kMinRate && rate <= tono::audio::kMaxRate;
    } else if (arg == "--snr") {
      ok = Number(value, snr_db);
    } else if (arg == "--offset") {
      ok = Number(value, offset_hz) && std::abs(offset_hz) < 1000;
    } else if (arg == "--delay") {
      ok = Number(value, delay_ms) && delay_ms >= kMinDelayMs && delay_ms <= 10000;
    } else if (arg == "--fade") {
      ok = Number(value, fade_hz) && fade_hz >= 0 && fade_hz <= 100;
    } else if (arg == "--seed") {
      ok = Number(value, seed) && seed >= 0 && seed < 4e9;
    } else {
      ok = false;
    }
    if (!ok) {
      std::fprintf(stderr, "channel-sim: bad argument %s\n%s", arg.c_str(), kUsage);
      return 2;
    }
  }
  if (a_tx.empty() || a_rx.empty() || b_tx.empty() || b_rx.empty()) {
    std::fprintf(stderr, "channel-sim: the four FIFOs are needed\n%s", kUsage);
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  const auto seed_n = static_cast<uint32_t>(seed);
  Way a_to_b(rate, Channel{snr_db, offset_hz, 0, 0, 0, seed_n}, fade_hz);
  Way b_to_a(rate, Channel{snr_db, -offset_hz, 0, 0, 0, seed_n + 1}, fade_hz);
  // In the order each tono-sim opens its pair: the receiver's, then the transmitter's.
  b_to_a.rx_fd = OpenFifo(a_rx, O_WRONLY);
  if (b_to_a.rx_fd < 0) return 1;
  a_to_b.tx_fd = OpenFifo(a_tx, O_RDONLY);
  if (a_to_b.tx_fd < 0) return 1;
  a_to_b.rx_fd = OpenFifo(b_rx, O_WRONLY);
  if (a_to_b.rx_fd < 0) return 1;
  b_to_a.tx_fd = OpenFifo(b_tx, O_RDONLY);
  if (b_to_a.tx_fd < 0) return 1;
  Way* ways[2] = {&a_to_b, &b_to_a};
  // The path's Hilbert transformer delays by its half length; the rest is noise
  // waiting in each receiver's pipe.
  const long lead = std::lround(delay_ms * rate / 1000) - tono::modem::kHilbertHalf;
  for (Way* w : ways) {
    for (long n = 0; n < lead; ++n) w->Queue(0);
    fcntl(w->rx_fd, F_SETFL, fcntl(w->rx_fd, F_GETFL) | O_NONBLOCK);
  }
  std::fprintf(stderr,
               "channel-sim: linked, %+.1f dB in 3 kHz, %+.1f Hz, %.0f ms, fading %.2f Hz\n",
               snr_db, offset_hz, delay_ms, fade_hz);

  std::vector<uint8_t> buffer(8192);
  for (;;) {
    pollfd fds[4];
    for (int k = 0; k < 2; ++k) {
      Way& w = *ways[k];
      fds[k] = {w.tx_fd, static_cast<short>(w.pending.size() < kPendingLimit ? POLLIN : 0), 0};
      fds[2 + k] = {w.rx_fd, static_cast<short>(w.pending.empty() ? 0 : POLLOUT), 0};
    }
    if (poll(fds, 4, 1000) < 0) {
      if (errno == EINTR) continue;
      std::perror("channel-sim: poll");
      return 1;
    }
    for (int k = 0; k < 2; ++k) {
      Way& w = *ways[k];
      if ((fds[k].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        const ssize_t n = read(w.tx_fd, buffer.data(), buffer.size());
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
          std::fputs("channel-sim: a station's audio ended\n", stderr);
          return 0;
        }
        if (n > 0) w.Carry(buffer.data(), static_cast<std::size_t>(n));
      }
      if (!w.pending.empty()) {
        const ssize_t n = write(w.rx_fd, w.pending.data(), w.pending.size());
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
          std::fputs("channel-sim: a station's receiver went away\n", stderr);
          return 0;
        }
        if (n > 0) w.pending.erase(0, static_cast<std::size_t>(n));
      }
    }
  }
}
