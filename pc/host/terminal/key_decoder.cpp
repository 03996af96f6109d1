#include "pc/host/terminal/key_decoder.h"

#include "pc/host/terminal/cp437.h"

namespace pc::host {
namespace {

constexpr uint8_t kEscByte = 0x1B;
constexpr uint8_t kBel = 0x07;
constexpr uint8_t kCan = 0x18;
constexpr uint8_t kSub = 0x1A;
constexpr uint8_t kSt8Bit = 0x9C;
constexpr int kPasteStart = 200;
constexpr int kPasteEnd = 201;

// ESC ] (OSC), ESC P (DCS), ESC _ (APC), ESC ^ (PM), ESC X (SOS) open a string.
bool OpensString(uint8_t b) {
  return b == ']' || b == 'P' || b == '_' || b == '^' || b == 'X';
}
// Their 8-bit forms, which only a terminal that does not speak UTF-8 sends.
bool OpensString8Bit(uint8_t b) {
  return b == 0x9D || b == 0x90 || b == 0x9F || b == 0x9E || b == 0x98;
}
constexpr uint16_t kEscKey = 0x011B;
constexpr uint64_t kNoDeadline = UINT64_MAX;

// Modifier bits, as in the xterm parameter minus one.
constexpr int kModShift = 1, kModAlt = 2, kModCtrl = 4, kModMeta = 8;

// Function and cursor keys before the PC's codes are chosen.
enum Special : int {
  kNone = 0,
  kF1 = 1,  // .. kF12 = 12
  kF11 = 11,
  kF12 = 12,
  kHome,
  kUp,
  kPgUp,
  kLeft,
  kRight,
  kEnd,
  kDown,
  kPgDn,
  kIns,
  kDel,
};

// Scan codes of the cursor block: plain (also shifted), with Ctrl, with Alt.
struct CursorScan {
  uint8_t plain, ctrl, alt;
};
constexpr CursorScan kCursorScan[] = {
    {0x47, 0x77, 0x97},  // Home
    {0x48, 0x8D, 0x98},  // Up
    {0x49, 0x84, 0x99},  // PgUp
    {0x4B, 0x73, 0x9B},  // Left
    {0x4D, 0x74, 0x9D},  // Right
    {0x4F, 0x75, 0x9F},  // End
    {0x50, 0x91, 0xA0},  // Down
    {0x51, 0x76, 0xA1},  // PgDn
    {0x52, 0x92, 0xA2},  // Ins
    {0x53, 0x93, 0xA3},  // Del
};

uint16_t SpecialKeystroke(int special, int mods) {
  const bool alt = (mods & kModAlt) != 0, ctrl = (mods & kModCtrl) != 0,
             shift = (mods & kModShift) != 0;
  int scan = 0;
  if (special >= kF1 && special <= 10) {
    const int n = special - kF1;
    scan = alt ? 104 + n : ctrl ? 94 + n : shift ? 84 + n : 59 + n;
  } else if (special == kF11 || special == kF12) {
    const int n = special - kF11;
    scan = alt ? 0x8B + n : ctrl ? 0x89 + n : shift ? 0x87 + n : 0x85 + n;
  } else if (special >= kHome && special <= kDel) {
    const CursorScan& c = kCursorScan[special - kHome];
    scan = alt ? c.alt : ctrl ? c.ctrl : c.plain;
  }
  return static_cast<uint16_t>(scan << 8);
}

// US-layout scan codes of ASCII 20h-7Eh.
constexpr uint8_t kScanOf[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,
};

uint8_t ScanOf(uint8_t ch) {
  return ch >= 0x20 && ch < 0x7F ? kScanOf[ch - 0x20] : 0;
}

uint16_t Keystroke(uint8_t scan, uint8_t ch) {
  return static_cast<uint16_t>(scan << 8 | ch);
}

// ESC followed at once by the byte: Alt with that key, or 0 when the PC has no such key.
uint16_t AltKeystroke(uint8_t b) {
  switch (b) {
    case 0x08:
    case 0x7F:
      return 0x0E00;
    case 0x09:
      return 0xA500;
    case 0x0D:
      return 0x1C00;
    case ' ':
      return 0x3920;
    default:
      break;
  }
  if (b >= 0x01 && b <= 0x1A) return Keystroke(ScanOf(static_cast<uint8_t>('a' + b - 1)), 0);
  const uint8_t scan = ScanOf(b);
  if (scan == 0) return 0;
  // The digit row has its own Alt codes (Alt-1 = 78h .. Alt-= = 83h).
  if (scan >= 0x02 && scan <= 0x0D) return Keystroke(static_cast<uint8_t>(scan + 118), 0);
  return Keystroke(scan, 0);
}

bool IsLetter(uint32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A character with modifiers, as the modifyOtherKeys and CSI u forms report it.
uint16_t CharKeystroke(int code, int mods) {
  if (code < 0) return 0;
  const auto c = static_cast<uint32_t>(code);
  const bool alt = (mods & kModAlt) != 0, ctrl = (mods & kModCtrl) != 0,
             shift = (mods & kModShift) != 0;
  switch (c) {
    case 0x09:
      return alt ? 0xA500 : ctrl ? 0x9400 : shift ? 0x0F00 : 0x0F09;
    case 0x0D:
      return alt ? 0x1C00 : ctrl ? 0x1C0A : 0x1C0D;
    case 0x08:
    case 0x7F:
      return alt ? 0x0E00 : ctrl ? 0x0E7F : 0x0E08;
    case 0x1B:
      return alt ? 0x0100 : kEscKey;
    default:
      break;
  }
  if (c < 0x80) {
    const auto b = static_cast<uint8_t>(c);
    if (alt) return AltKeystroke(b);
    if (ctrl) {
      if (IsLetter(c)) {
        const auto letter = static_cast<uint8_t>(c | 0x20);
        return Keystroke(ScanOf(letter), static_cast<uint8_t>(letter - 'a' + 1));
      }
      if (c == '2' || c == '@' || c == ' ') return 0x0300;
      if (c == '[') return 0x1A1B;
      if (c == '\\') return 0x2B1C;
      if (c == ']') return 0x1B1D;
      if (c == '6' || c == '^') return 0x071E;
      if (c == '-' || c == '_') return 0x0C1F;
      return 0;
    }
    return c >= 0x20 ? PlainKeystroke(b) : 0;
  }
  const int cp437 = UnicodeToCp437(c);
  return cp437 < 0 ? 0 : static_cast<uint16_t>(cp437);
}

int XtermModifiers(int param) {
  if (param < 2) return 0;
  const int bits = param - 1;
  int mods = bits & (kModShift | kModAlt | kModCtrl);
  if (bits & kModMeta) mods |= kModAlt;
  return mods;
}

// The key of a CSI n~ code; shifted codes add Shift to mods.
int VtSpecial(int n, TerminalFlavour flavour, int& mods) {
  switch (n) {
    case 1:
    case 7:
      return kHome;
    case 2:
      return kIns;
    case 3:
      return kDel;
    case 4:
    case 8:
      return kEnd;
    case 5:
      return kPgUp;
    case 6:
      return kPgDn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return kF1 + n - 11;
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return 6 + n - 17;
    case 23:
      return kF11;
    case 24:
      return kF12;
    default:
      break;
  }
  // F13 and up: Shift with F1-F8 (vt220, linux) or F3-F10 (rxvt, whose Shift-F1 and
  // Shift-F2 collide with F11 and F12 and are taken as those).
  static constexpr int kShiftedCodes[] = {25, 26, 28, 29, 31, 32, 33, 34};
  for (int i = 0; i < 8; ++i) {
    if (kShiftedCodes[i] == n) {
      mods |= kModShift;
      return (flavour == TerminalFlavour::kRxvt ? 3 : 1) + i;
    }
  }
  return kNone;
}

int CursorSpecial(uint8_t final_byte) {
  switch (final_byte) {
    case 'A':
      return kUp;
    case 'B':
      return kDown;
    case 'C':
      return kRight;
    case 'D':
      return kLeft;
    case 'H':
      return kHome;
    case 'F':
      return kEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return kF1 + (final_byte - 'P');
    default:
      return kNone;
  }
}

uint16_t MouseButtonBit(int button) {
  switch (button) {
    case 0:
      return 0x01;  // left
    case 1:
      return 0x04;  // middle
    case 2:
      return 0x02;  // right
    default:
      return 0;
  }
}

constexpr int kMouseMotion = 32, kMouseWheel = 64;

}  // namespace

uint16_t PlainKeystroke(uint8_t b) {
  switch (b) {
    case 0x00:
      return 0x0300;  // Ctrl-2: the extended key with scan code 3
    case 0x08:
    case 0x7F:
      return 0x0E08;
    case 0x09:
      return 0x0F09;
    case 0x0D:
      return 0x1C0D;
    case 0x1B:
      return kEscKey;
    case 0x1C:
      return 0x2B1C;
    case 0x1D:
      return 0x1B1D;
    case 0x1E:
      return 0x071E;
    case 0x1F:
      return 0x0C1F;
    default:
      break;
  }
  if (b < 0x20) return Keystroke(ScanOf(static_cast<uint8_t>('a' + b - 1)), b);  // Ctrl-letter
  return Keystroke(ScanOf(b), b);
}

TerminalFlavour FlavourFromTerm(std::string_view term) {
  if (term.starts_with("rxvt") || term.starts_with("urxvt")) return TerminalFlavour::kRxvt;
  if (term.starts_with("linux")) return TerminalFlavour::kLinux;
  return TerminalFlavour::kXterm;
}

void KeyDecoder::Feed(std::string_view bytes, uint64_t now_us, std::vector<InputEvent>& out) {
  Tick(now_us, out);
  for (char c : bytes) {
    Byte(static_cast<uint8_t>(c), now_us, out);
    last_byte_us_ = now_us;
  }
}

void KeyDecoder::Tick(uint64_t now_us, std::vector<InputEvent>& out) {
  // A paste whose end never came is over once the terminal has been quiet a while.
  if (in_paste_ && now_us - last_byte_us_ >= kPasteGapUs) in_paste_ = false;
  if (state_ != State::kGround && now_us - last_byte_us_ >= kSequenceTimeoutUs) Timeout(out);
  if (state_ == State::kGround && prefix_escs_ > 0 && now_us >= prefix_deadline_us_) {
    FlushPrefix(out);
  }
}

uint64_t KeyDecoder::DeadlineUs() const {
  if (state_ != State::kGround) return last_byte_us_ + kSequenceTimeoutUs;
  if (prefix_escs_ > 0) return prefix_deadline_us_;
  return kNoDeadline;
}

bool KeyDecoder::Pending() const {
  return state_ != State::kGround || prefix_escs_ > 0;
}

void KeyDecoder::StartSequence(State state) {
  state_ = state;
  params_.fill(-1);
  param_count_ = 0;
  in_sub_parameter_ = false;
  private_marker_ = 0;
  malformed_ = false;
  sequence_bytes_ = 0;
  x10_count_ = 0;
  string_bytes_ = 0;
}

int KeyDecoder::Param(int i, int absent) const {
  if (i >= param_count_ || params_[static_cast<size_t>(i)] < 0) return absent;
  return params_[static_cast<size_t>(i)];
}

void KeyDecoder::Byte(uint8_t b, uint64_t now_us, std::vector<InputEvent>& out) {
  if (in_paste_ && state_ != State::kGround && state_ != State::kUtf8) {
    // Inside a paste a sequence presses nothing: only its end (CSI 201~) acts.
    const size_t typed = out.size();
    Step(b, now_us, out);
    out.resize(typed);
    return;
  }
  Step(b, now_us, out);
}

void KeyDecoder::Step(uint8_t b, uint64_t now_us, std::vector<InputEvent>& out) {
  switch (state_) {
    case State::kGround:
      Ground(b, out);
      return;
    case State::kString:
    case State::kStringEsc:
      StringByte(b, now_us, out);
      return;
    case State::kEsc:
      if (OpensString(b)) {
        StartSequence(State::kString);
        return;
      }
      if (b == kEscByte) {
        // ESC ESC: the first one is an Esc prefix for whatever the second begins.
        AddPrefix(now_us, out);
        return;
      }
      if (b == '[') {
        StartSequence(State::kCsi);
        return;
      }
      if (b == 'O') {
        StartSequence(State::kSs3);
        return;
      }
      EndSequence();
      if (b < 0x80) {
        if (const uint16_t key = AltKeystroke(b); key != 0) {
          EmitPlain(key, out);
          return;
        }
      }
      EmitPlain(kEscKey, out);
      Ground(b, out);
      return;
    case State::kCsi:
      CsiByte(b, out);
      if (state_ == State::kGround && b < 0x20) Ground(b, out);
      return;
    case State::kSs3:
      Ss3Byte(b, out);
      if (state_ == State::kGround && b < 0x20) Ground(b, out);
      return;
    case State::kLinuxF:
      EndSequence();
      if (b >= 'A' && b <= 'E') {
        EmitSpecial(kF1 + (b - 'A'), 0, out);
      } else if (b < 0x20) {
        Ground(b, out);
      }
      return;
    case State::kX10Mouse: {
      x10_[static_cast<size_t>(x10_count_++)] = b;
      if (x10_count_ < 3) return;
      EndSequence();
      const int cb = x10_[0] - 32, column = x10_[1] - 32, row = x10_[2] - 32;
      if (cb < 0 || column < 1 || row < 1 || (cb & kMouseWheel) != 0) return;
      const int button = cb & 3;
      if (button == 3) {
        mouse_buttons_ = 0;  // this form does not say which button went up
      } else if ((cb & kMouseMotion) == 0) {
        mouse_buttons_ |= MouseButtonBit(button);
      }
      EmitMouse({mouse_buttons_, column, row}, out);
      return;
    }
    case State::kUtf8:
      if ((b & 0xC0) != 0x80) {
        // A broken character is dropped, unless its first byte was a raw meta key.
        EndSequence();
        EmitMeta(utf8_lead_, out);
        Ground(b, out);
        return;
      }
      utf8_value_ = utf8_value_ << 6 | (b & 0x3F);
      if (--utf8_needed_ > 0) return;
      EndSequence();
      if (utf8_value_ >= 0x80 && (utf8_value_ < 0xD800 || utf8_value_ > 0xDFFF) &&
          utf8_value_ <= 0x10FFFF) {
        if (EmitMeta(utf8_value_, out)) return;
        const int code = UnicodeToCp437(utf8_value_);
        if (code >= 0) EmitPlain(static_cast<uint16_t>(code), out);
      }
      return;
  }
}

void KeyDecoder::StringByte(uint8_t b, uint64_t now_us, std::vector<InputEvent>& out) {
  if (state_ == State::kStringEsc) {
    EndSequence();
    if (b == '\\') return;  // ESC \ is ST, the terminator
    // An ESC before anything else ends the string and begins a sequence of its own.
    state_ = State::kEsc;
    Step(b, now_us, out);
    return;
  }
  if (b == kEscByte) {
    state_ = State::kStringEsc;
    return;
  }
  if (b == kBel || b == kCan || b == kSub || (!options_.utf8 && b == kSt8Bit) ||
      ++string_bytes_ > kMaxStringBytes) {
    EndSequence();
  }
}

void KeyDecoder::Ground(uint8_t b, std::vector<InputEvent>& out) {
  if (b == kEscByte) {
    state_ = State::kEsc;
    return;
  }
  if (!options_.utf8 && OpensString8Bit(b)) {
    StartSequence(State::kString);
    return;
  }
  if (options_.esc_digit_function_keys && prefix_escs_ > 0 && b >= '0' && b <= '9') {
    // Esc, digit: the function key of that number (0 is F10).
    const int extra_escs = prefix_escs_ - 1;
    prefix_escs_ = 0;
    for (int i = 0; i < extra_escs; ++i) out.push_back({InputEvent::Kind::kKey, kEscKey, {}});
    out.push_back({InputEvent::Kind::kKey, SpecialKeystroke(b == '0' ? 10 : b - '0', 0), {}});
    return;
  }
  if (b < 0x80) {
    EmitPlain(PlainKeystroke(b), out);
    return;
  }
  if (!options_.utf8) {
    if (EmitMeta(b, out)) return;
    // Latin-1: the C1 controls are no keys.
    if (b >= 0xA0) {
      const int code = UnicodeToCp437(b);
      if (code >= 0) EmitPlain(static_cast<uint16_t>(code), out);
    }
    return;
  }
  if (b >= 0xC2 && b <= 0xDF) {
    utf8_value_ = b & 0x1F;
    utf8_needed_ = 1;
  } else if (b >= 0xE0 && b <= 0xEF) {
    utf8_value_ = b & 0x0F;
    utf8_needed_ = 2;
  } else if (b >= 0xF0 && b <= 0xF4) {
    utf8_value_ = b & 0x07;
    utf8_needed_ = 3;
  } else {
    EmitMeta(b, out);  // a stray continuation or an invalid lead byte: meta, or nothing
    return;
  }
  utf8_lead_ = b;
  state_ = State::kUtf8;
}

void KeyDecoder::CsiByte(uint8_t b, std::vector<InputEvent>& out) {
  if (b == kEscByte || b < 0x20 || b >= 0x80) {
    // A sequence cut short; the byte that cut it is taken on its own by the caller
    // (an ESC starts the next sequence).
    EndSequence();
    if (b == kEscByte) state_ = State::kEsc;
    return;
  }
  if (b == 0x7F) return;
  if (++sequence_bytes_ > kMaxSequenceBytes) malformed_ = true;
  if (b >= 0x30 && b <= 0x3F) {
    if (b >= '<' && b <= '?') {
      if (sequence_bytes_ == 1) {
        private_marker_ = b;
      } else {
        malformed_ = true;
      }
      return;
    }
    if (param_count_ == 0) param_count_ = 1;
    if (b == ';') {
      in_sub_parameter_ = false;
      if (param_count_ < kMaxParams) {
        ++param_count_;
      } else {
        malformed_ = true;
      }
      return;
    }
    if (b == ':') {
      in_sub_parameter_ = true;
      return;
    }
    if (in_sub_parameter_) return;
    int& p = params_[static_cast<size_t>(param_count_ - 1)];
    p = p < 0 ? 0 : p;
    if (p < 100000) p = p * 10 + (b - '0');
    return;
  }
  if (b >= 0x20 && b <= 0x2F) {
    malformed_ = true;  // intermediates: no key of ours uses them
    return;
  }
  // Final byte.
  EndSequence();
  if (malformed_) return;
  if (b == '[' && param_count_ == 0 && private_marker_ == 0) {
    state_ = State::kLinuxF;
    return;
  }
  if (b == 'M' && param_count_ == 0 && private_marker_ == 0) {
    state_ = State::kX10Mouse;
    x10_count_ = 0;
    return;
  }
  CsiFinal(b, out);
}

void KeyDecoder::CsiFinal(uint8_t f, std::vector<InputEvent>& out) {
  if (private_marker_ == '<') {
    if ((f != 'M' && f != 'm') || param_count_ < 3) return;
    const int b = Param(0, -1), x = Param(1, -1), y = Param(2, -1);
    if (b < 0 || x < 1 || y < 1 || (b & kMouseWheel) != 0) return;
    const int button = b & 3;
    if (f == 'm') {
      mouse_buttons_ &= static_cast<uint16_t>(~MouseButtonBit(button));
    } else if ((b & kMouseMotion) == 0) {
      mouse_buttons_ |= MouseButtonBit(button);
    } else if (button == 3) {
      mouse_buttons_ = 0;  // moving with nothing held
    }
    EmitMouse({mouse_buttons_, x, y}, out);
    return;
  }
  if (private_marker_ != 0) return;
  switch (f) {
    case '~':
    case '^':
    case '$':
    case '@': {
      const int n = Param(0, -1);
      if (n < 0) return;
      int mods = 0;
      if (f == '~') {
        if (n == kPasteStart || n == kPasteEnd) {
          in_paste_ = n == kPasteStart;
          return;
        }
        if (n == 27) {  // modifyOtherKeys: CSI 27;m;c~
          if (const uint16_t key = CharKeystroke(Param(2, -1), XtermModifiers(Param(1, 1)));
              key != 0) {
            EmitPlain(key, out);
          }
          return;
        }
        mods = XtermModifiers(Param(1, 1));
      } else {
        mods = f == '^' ? kModCtrl : f == '$' ? kModShift : kModCtrl | kModShift;
      }
      const int special = VtSpecial(n, options_.flavour, mods);
      if (special != kNone) EmitSpecial(special, mods, out);
      return;
    }
    case 'A':
    case 'B':
    case 'C':
    case 'D':
    case 'H':
    case 'F':
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      EmitSpecial(CursorSpecial(f), XtermModifiers(Param(1, 1)), out);
      return;
    case 'Z':
      EmitPlain(0x0F00, out);  // Shift-Tab
      return;
    case 'a':
    case 'b':
    case 'c':
    case 'd':  // rxvt: Shift with an arrow
      EmitSpecial(CursorSpecial(static_cast<uint8_t>(f - 'a' + 'A')), kModShift, out);
      return;
    case 'u':  // CSI c;m u
      if (const uint16_t key = CharKeystroke(Param(0, -1), XtermModifiers(Param(1, 1))); key != 0) {
        EmitPlain(key, out);
      }
      return;
    default:
      return;  // the keypad's centre key, focus reports and the like
  }
}

void KeyDecoder::Ss3Byte(uint8_t b, std::vector<InputEvent>& out) {
  if (b == kEscByte || b < 0x20 || b >= 0x7F) {
    EndSequence();
    if (b == kEscByte) state_ = State::kEsc;
    return;
  }
  ++sequence_bytes_;
  if (b >= '0' && b <= '9') {
    if (param_count_ == 0) param_count_ = 1;
    int& p = params_[static_cast<size_t>(param_count_ - 1)];
    p = p < 0 ? 0 : p;
    if (p < 100000) p = p * 10 + (b - '0');
    return;
  }
  if (b == ';') {
    if (param_count_ == 0) param_count_ = 1;
    if (param_count_ < kMaxParams) ++param_count_;
    return;
  }
  EndSequence();
  if (b >= 0x40) Ss3Final(b, out);
}

void KeyDecoder::Ss3Final(uint8_t f, std::vector<InputEvent>& out) {
  // Old xterms put the modifier straight after SS3 (ESC O 5 P); others as CSI does.
  const int mods = XtermModifiers(param_count_ >= 2 ? Param(1, 1) : Param(0, 1));
  if (const int special = CursorSpecial(f); special != kNone) {
    EmitSpecial(special, mods, out);
    return;
  }
  if (f >= 'a' && f <= 'd') {  // rxvt: Ctrl with an arrow
    EmitSpecial(CursorSpecial(static_cast<uint8_t>(f - 'a' + 'A')), kModCtrl, out);
    return;
  }
  if (f == 'M') {
    EmitPlain(0x1C0D, out);
    return;
  }
  // The application keypad.
  static constexpr char kKeypad[] = "*+,-./0123456789";
  if (f >= 'j' && f <= 'y') {
    EmitPlain(PlainKeystroke(static_cast<uint8_t>(kKeypad[f - 'j'])), out);
  } else if (f == 'X') {
    EmitPlain(PlainKeystroke('='), out);
  }
}

void KeyDecoder::Timeout(std::vector<InputEvent>& out) {
  const State was = state_;
  EndSequence();
  switch (was) {
    case State::kEsc:
      AddPrefix(last_byte_us_, out);
      return;
    case State::kCsi:
      if (sequence_bytes_ == 0) EmitPlain(AltKeystroke('['), out);  // ESC [ alone
      return;
    case State::kSs3:
      if (sequence_bytes_ == 0) EmitPlain(AltKeystroke('O'), out);  // ESC O alone
      return;
    case State::kUtf8:
      EmitMeta(utf8_lead_, out);  // a raw meta byte, or an incomplete character dropped
      return;
    default:
      return;  // an incomplete sequence is dropped
  }
}

bool KeyDecoder::EmitMeta(uint32_t c, std::vector<InputEvent>& out) {
  if (!options_.meta_sets_eighth_bit || c < 0x80 || c > 0xFF) return false;
  const auto low = static_cast<uint8_t>(c & 0x7F);
  const bool alt_key = IsLetter(low) || (low >= '0' && low <= '9') || low == '-' || low == '=' ||
                       low == '\r' || low == '\t' || low == 0x7F;
  if (!alt_key) return false;
  const uint16_t key = AltKeystroke(low);
  if (key == 0) return false;
  EmitPlain(key, out);
  return true;
}

void KeyDecoder::AddPrefix(uint64_t esc_us, std::vector<InputEvent>& out) {
  if (in_paste_) return;  // a pasted Esc is no key
  if (prefix_escs_ == 2) {
    // Only two Esc keys can prefix a key: the oldest one is a plain Esc.
    out.push_back({InputEvent::Kind::kKey, kEscKey, {}});
  } else {
    ++prefix_escs_;
  }
  prefix_deadline_us_ = esc_us + kPrefixWindowUs;
}

void KeyDecoder::FlushPrefix(std::vector<InputEvent>& out) {
  for (int i = 0; i < prefix_escs_; ++i) out.push_back({InputEvent::Kind::kKey, kEscKey, {}});
  prefix_escs_ = 0;
}

void KeyDecoder::EmitPlain(uint16_t key, std::vector<InputEvent>& out) {
  FlushPrefix(out);
  out.push_back({InputEvent::Kind::kKey, key, {}, in_paste_});
}

void KeyDecoder::EmitSpecial(int special, int modifiers, std::vector<InputEvent>& out) {
  if (special == kNone) return;
  if (prefix_escs_ > 0 && modifiers == 0) {
    modifiers = prefix_escs_ == 1 ? kModAlt : kModCtrl;
    prefix_escs_ = 0;
  }
  EmitPlain(SpecialKeystroke(special, modifiers), out);
}

void KeyDecoder::EmitMouse(const MouseReport& report, std::vector<InputEvent>& out) {
  FlushPrefix(out);
  out.push_back({InputEvent::Kind::kMouse, 0, report});
}

}  // namespace pc::host
