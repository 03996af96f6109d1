// Decoded keys into DORV777's dispatch: the input is bytes from the user's terminal,
// decoded as the host's key decoder does (xterm, UTF-8), arriving one keystroke at a time
// whenever the program has taken the last; the sign-on and the set-up warning are passed
// with Enter first. The whole program runs on the virtual PC with a line that takes
// everything and a unit that is always ready (CTS on). Besides the sanitizers' checks:
// - the program ends only by its own exit (code 0) or when the keys run out while it
//   waits for one: never with a run-time error or the missing-port code;
// - every byte it sent is a unit command byte or typed text: none is a byte above 127.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>
#include <utility>
#include <vector>

#include "dorv777/program.h"
#include "fuzz/entries.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_pc.h"
#include "pc/board/devices.h"
#include "pc/host/terminal/key_decoder.h"
#include "pc/machine/machine.h"
#include "pc/rt/exit.h"

namespace fuzz {
namespace {

constexpr uint16_t kEnterKey = 0x1C0D;
// The end code when the keys ran out: none of the program's own.
constexpr int kKeysRanOut = 77;
constexpr uint64_t kKeyGapUs = 500'000;

// A line that takes every byte and always lets the PC send.
class ReadyLine : public pc::SerialLine {
 public:
  void Configure(const pc::LineSettings&) override {}
  void SetControl(bool, bool) override {}
  pc::ModemLines Modem() const override { return {true, true, false, true}; }
  bool Receive(uint64_t, pc::RxByte&) override { return false; }
  void Transmit(uint64_t, uint8_t byte) override { sent.push_back(byte); }
  uint64_t NextEventUs() const override { return pc::kNever; }
  std::vector<uint8_t> sent;
};

// Types the keys one at a time, each once the program has taken the one before and a
// little time has passed: Enter for the sign-on and the set-up warning, the rest once
// the unit's initialisation and its warnings are over (keys typed during them would only
// be beeped at). With none left while the program waits, ends the run.
class Typist : public pc::HostSource {
 public:
  explicit Typist(std::deque<uint16_t> keys) : keys_(std::move(keys)) {}
  int PollFd() const override { return -1; }
  uint64_t WakeLimitUs() const override {
    return next_us_ > now_us_ ? next_us_ - now_us_ : kKeyGapUs;
  }
  void Pump(uint64_t now_us) override {
    now_us_ = now_us;
    pc::Keyboard& keyboard = pc::devices().keyboard;
    if (!keyboard.Empty() || now_us < next_us_) return;
    if (keys_.empty()) {
      if (!ended_) {
        ended_ = true;
        pc::rt::Halt(kKeysRanOut);
      }
      return;
    }
    keyboard.Push(keys_.front());
    keys_.pop_front();
    ++typed_;
    next_us_ = now_us + (typed_ < kStartKeys    ? kStartKeyGapUs
                         : typed_ == kStartKeys ? kMainLoopAfterUs
                                                : kKeyGapUs);
    pc::machine().Reschedule();
  }

 private:
  static constexpr int kStartKeys = 2;
  static constexpr uint64_t kStartKeyGapUs = 5'000'000;
  static constexpr uint64_t kMainLoopAfterUs = 60'000'000;
  std::deque<uint16_t> keys_;
  int typed_ = 0;
  uint64_t now_us_ = 0;
  uint64_t next_us_ = kStartKeyGapUs;
  bool ended_ = false;
};

}  // namespace

void RunDispatch(const uint8_t* data, std::size_t size) {
  std::deque<uint16_t> keys{kEnterKey, kEnterKey};
  pc::host::KeyDecoder decoder;
  std::vector<pc::host::InputEvent> events;
  decoder.Feed(std::string_view(reinterpret_cast<const char*>(data), size), 0, events);
  decoder.Tick(UINT64_MAX / 2, events);
  for (const pc::host::InputEvent& e : events) {
    if (e.kind == pc::host::InputEvent::Kind::kKey) keys.push_back(e.key);
  }
  ReadyLine line;
  BootFuzzPc(&line);
  Typist typist(std::move(keys));
  pc::machine().AddHostSource(&typist);
  const int code = pc::rt::RunProgram(&dorv::DorvMain);
  pc::machine().RemoveHostSource(&typist);
  Check(code == 0 || code == kKeysRanOut, "the program ended with an error");
  for (uint8_t b : line.sent) Check(b < 0x80, "a byte above 127 went to the unit");
}

}  // namespace fuzz
