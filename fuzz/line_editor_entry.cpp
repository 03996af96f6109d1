// Decoded keys into the line editor of the entry fields (EditLine, as the Ctrl-T unit
// command and the log search use it). The input: byte 0 the field's length (0-79),
// bytes 1-n up to a zero byte the text it starts with, the rest bytes from the user's
// terminal, decoded as the host's key decoder does; when they run out, Esc. Besides the
// sanitizers' checks:
// - the text is stored only if an Enter was typed, and is then at most the field's
//   length (or the start text, which the editor may only shorten), and what was typed
//   into it is printable with no lower-case letter;
// - without Enter the text stays as it was.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>

#include "dorv777/ui/prompts.h"
#include "fuzz/entries.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_pc.h"
#include "fuzz/typist.h"
#include "pc/machine/machine.h"
#include "pc/rt/pstring.h"

namespace fuzz {
namespace {

constexpr uint16_t kEscKey = 0x011B;
constexpr uint8_t kEnterChar = 13;
constexpr uint64_t kKeyGapUs = 20'000;
// The first key comes once the editor waits: it empties the keyboard when it starts.
constexpr uint64_t kFirstKeyAfterUs = 1'000'000;
constexpr int kMaxField = 80;

}  // namespace

void RunLineEditor(const uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const auto max_length = static_cast<uint8_t>(data[0] % kMaxField);
  std::size_t i = 1;
  std::string start;
  while (i < size && data[i] != 0 && start.size() < 255)
    start.push_back(static_cast<char>(data[i++]));
  if (i < size) ++i;
  const std::string_view terminal(reinterpret_cast<const char*>(data + i), size - i);
  std::deque<uint16_t> keys = DecodedKeys(terminal);
  // Whether any keystroke is an Enter, by the code the program makes of it (an extended
  // key's is its scan code + 113).
  bool any_enter = false;
  for (uint16_t k : keys) {
    const auto ch = static_cast<uint8_t>(k & 0xFF);
    const auto scan = static_cast<uint8_t>(k >> 8);
    const auto code = ch != 0 ? ch : scan == 3 ? uint8_t{127} : static_cast<uint8_t>(scan + 113);
    any_enter = any_enter || code == kEnterChar;
  }

  BootFuzzPc(nullptr);
  Typist typist(std::move(keys), {kFirstKeyAfterUs}, kKeyGapUs, kEscKey);
  pc::machine().AddHostSource(&typist);
  pc::rt::PString<255> text(start);
  bool chosen = false;
  dorv::EditLine(text, max_length, chosen);
  pc::machine().RemoveHostSource(&typist);

  Check(!chosen || any_enter, "the text was stored without an Enter");
  if (!chosen) {
    Check(text.view() == start, "the text changed without Enter");
    return;
  }
  Check(text.size() <= std::max<std::size_t>(max_length, start.size()),
        "the text grew past the field's length");
  // Past what is left of the start text, every character was typed.
  std::size_t kept = 0;
  while (kept < text.size() && kept < start.size() && text.view()[kept] == start[kept]) ++kept;
  for (char c : text.view().substr(kept)) {
    const auto b = static_cast<uint8_t>(c);
    Check(b >= 32 && b <= 126, "a typed character that is not printable");
    Check(!(b >= 'a' && b <= 'z'), "a typed letter that is not upper case");
  }
}

}  // namespace fuzz
