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
#include "fuzz/typist.h"
#include "pc/machine/machine.h"
#include "pc/rt/exit.h"

namespace fuzz {
namespace {

constexpr uint16_t kEnterKey = 0x1C0D;
constexpr uint64_t kKeyGapUs = 500'000;
// Enter for the sign-on and the set-up warning, the rest once the unit's initialisation
// and its warnings are over (keys typed during them would only be beeped at).
constexpr uint64_t kStartKeyGapUs = 5'000'000;
constexpr uint64_t kMainLoopAfterUs = 60'000'000;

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

}  // namespace

void RunDispatch(const uint8_t* data, std::size_t size) {
  std::deque<uint16_t> keys = DecodedKeys(
      std::string_view(reinterpret_cast<const char*>(data), size), {kEnterKey, kEnterKey});
  ReadyLine line;
  BootFuzzPc(&line);
  Typist typist(std::move(keys), {kStartKeyGapUs, kStartKeyGapUs, kMainLoopAfterUs}, kKeyGapUs);
  pc::machine().AddHostSource(&typist);
  const int code = pc::rt::RunProgram(&dorv::DorvMain);
  pc::machine().RemoveHostSource(&typist);
  Check(code == 0 || code == kKeysRanOut, "the program ended with an error");
  for (uint8_t b : line.sent) Check(b < 0x80, "a byte above 127 went to the unit");
}

}  // namespace fuzz
