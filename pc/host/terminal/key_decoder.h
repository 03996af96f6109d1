// Turns the bytes a terminal sends for keys and mouse actions into PC keystrokes (scan
// code high byte, character low byte, as the BIOS keyboard buffer holds them) and mouse
// reports. Pure: no terminal, no clock; the caller passes the time the bytes arrived.
//
// Plain keys: printable ASCII gets its US-layout scan code; Ctrl-letters (01h-1Ah) their
// letter's scan code; NUL (Ctrl-2, Ctrl-Space) is the extended key with scan code 3;
// DEL and BS are Backspace (0E08h), TAB 0F09h, CR Enter (1C0Dh), LF Ctrl-J. Non-ASCII
// characters (UTF-8, or Latin-1 in other locales) become their code page 437 code with
// scan code 0; characters the PC lacks are dropped.
//
// Escape sequences understood, with the xterm modifier parameter (2 Shift, 3 Alt,
// 5 Ctrl, ...; Meta counts as Alt; Alt wins over Ctrl, Ctrl over Shift):
//   xterm   SS3 P-S (F1-F4), CSI 1;m P-S, CSI n~ and CSI n;m~ (2 Ins, 3 Del, 5 PgUp,
//           6 PgDn, 1/7 Home, 4/8 End, 15-24 F5-F12), CSI A-D/H/F and CSI 1;m A-D/H/F,
//           SS3 A-D/H/F, old SS3 m P forms, CSI Z (Shift-Tab), CSI 27;m;c~ and CSI c;m u.
//   vt220   CSI 11~-15~ (F1-F5), CSI 25~-34~ (Shift-F1 to Shift-F8 on linux and xterm).
//   rxvt    the n~ codes with ^ (Ctrl), $ (Shift), @ (Ctrl-Shift); CSI a-d (Shift-
//           arrows), SS3 a-d (Ctrl-arrows); CSI 25~-34~ are Shift-F3 to Shift-F10.
//   linux   CSI [A-[E (F1-F5).
//   keypad  SS3 M (Enter), SS3 j-y (* + , - . / 0-9).
//   mouse   SGR reports CSI < b;x;y M/m (mode 1006) and the old CSI M b x y form.
// Anything else that parses as a sequence is dropped whole; its bytes never become keys.
// So are the terminal's strings, OSC (ESC ]), DCS (ESC P), APC (ESC _), PM (ESC ^) and
// SOS (ESC X), and their 8-bit forms outside UTF-8: a query's answer or a title is
// swallowed up to its terminator (BEL or ST), a CAN or SUB, or kMaxStringBytes.
// Bracketed paste (CSI 200~ ... CSI 201~) is typed keys, marked as pasted: its text is
// taken as typed, while an escape sequence inside it does nothing (a pasted one must not
// press keys).
//
// Alt: ESC followed at once by a key is Alt with that key (ESC x is Alt-X, ESC 1 Alt-1,
// ESC ESC O P is Alt-F1). A terminal whose meta key sets the eighth bit (xterm's default)
// sends Alt-X as 0xF8, which arrives as U+00F8 in UTF-8 (C3 B8), as the raw byte, or in
// Latin-1: with meta_sets_eighth_bit, a character 80h-FFh (or a raw byte that is not
// UTF-8) whose low seven bits are a letter, a digit, - or =, Enter, Tab or Backspace is
// Alt with that key (so accented letters are Alt keys: the programs take no text beyond
// ASCII); any other such character (£, ×, ...) stays itself.
//
// A lone ESC, with nothing after it for kSequenceTimeoutUs, is the Esc key, unless it
// opens one of the Esc-prefixed forms that stand in for keys terminals and desktops
// swallow:
//   Esc, then F1-F12 or a cursor key          Alt with that key   (Esc F1 = Alt-F1)
//   Esc, Esc, then F1-F12 or a cursor key     Ctrl with that key  (Esc Esc F1 = Ctrl-F1)
//   Esc, then a digit 1-9 or 0                F1-F9 or F10 (only with
//                                             esc_digit_function_keys)
// each within kPrefixWindowUs of the Esc before. Any other key after an Esc, or the end
// of the window, gives the Esc key itself (so a plain Esc reaches the program after the
// window). The Esc-digit form is for a terminal whose description has no function keys:
// elsewhere Esc (leaving a menu) then a quick "2" must stay two keys, not F2.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace pc::host {

struct MouseReport {
  uint16_t buttons = 0;  // held after this report: bit 0 left, bit 1 right, bit 2 middle
  int column = 1;        // 1-based terminal cell
  int row = 1;
  bool operator==(const MouseReport&) const = default;
};

struct InputEvent {
  enum class Kind : uint8_t { kKey, kMouse };
  Kind kind = Kind::kKey;
  uint16_t key = 0;  // scan code << 8 | character
  MouseReport mouse{};
  bool pasted = false;  // a key of pasted text
  bool operator==(const InputEvent&) const = default;
};

// The keystroke of a byte 00h-7Fh typed on its own (Ctrl-Z, 1Ah: 2C1Ah).
uint16_t PlainKeystroke(uint8_t b);

// The family of the terminal, where families send different codes for the same key.
enum class TerminalFlavour : uint8_t { kXterm, kRxvt, kLinux };
TerminalFlavour FlavourFromTerm(std::string_view term);

struct KeyDecoderOptions {
  TerminalFlavour flavour = TerminalFlavour::kXterm;
  bool utf8 = true;                      // the terminal sends UTF-8; otherwise Latin-1
  bool esc_digit_function_keys = false;  // Esc then a digit stands for F1-F10
  bool meta_sets_eighth_bit = true;      // 8-bit meta characters are Alt keys
};

class KeyDecoder {
 public:
  // The bytes of one sequence arrive together; a gap this long ends it.
  static constexpr uint64_t kSequenceTimeoutUs = 25'000;
  // How long a lone Esc waits for the key it may prefix.
  static constexpr uint64_t kPrefixWindowUs = 300'000;
  // A terminal string longer than this is cut off: the bytes after it are keys again.
  static constexpr int kMaxStringBytes = 4096;
  // A paste whose end marker is lost ends after this long without a byte.
  static constexpr uint64_t kPasteGapUs = 500'000;

  explicit KeyDecoder(KeyDecoderOptions options = {}) : options_(options) {}
  // Once the terminal's description is read: whether it lacks function keys.
  void SetEscDigitFunctionKeys(bool on) { options_.esc_digit_function_keys = on; }

  // Bytes from the terminal that arrived at now_us; events are appended to out.
  void Feed(std::string_view bytes, uint64_t now_us, std::vector<InputEvent>& out);
  // Lets time pass: ends a sequence or an Esc prefix whose time is up.
  void Tick(uint64_t now_us, std::vector<InputEvent>& out);
  // When Tick next has something to do; UINT64_MAX when nothing is pending.
  uint64_t DeadlineUs() const;
  bool Pending() const;
  // Between the marks of a bracketed paste.
  bool InPaste() const { return in_paste_; }

 private:
  enum class State : uint8_t {
    kGround,
    kEsc,
    kCsi,
    kSs3,
    kLinuxF,
    kX10Mouse,
    kUtf8,
    kString,
    kStringEsc
  };
  static constexpr int kMaxParams = 8;
  static constexpr int kMaxSequenceBytes = 64;

  void Byte(uint8_t b, uint64_t now_us, std::vector<InputEvent>& out);
  void Step(uint8_t b, uint64_t now_us, std::vector<InputEvent>& out);
  void Ground(uint8_t b, std::vector<InputEvent>& out);
  void CsiByte(uint8_t b, std::vector<InputEvent>& out);
  void Ss3Byte(uint8_t b, std::vector<InputEvent>& out);
  void CsiFinal(uint8_t final_byte, std::vector<InputEvent>& out);
  void Ss3Final(uint8_t final_byte, std::vector<InputEvent>& out);
  void StartSequence(State state);
  void EndSequence() { state_ = State::kGround; }
  int Param(int i, int absent) const;
  void EmitPlain(uint16_t key, std::vector<InputEvent>& out);
  // A character 80h-FFh as a meta key: true when it was one and is sent as Alt.
  bool EmitMeta(uint32_t c, std::vector<InputEvent>& out);
  // A function or cursor key (see the table in key_decoder.cpp) with xterm modifiers.
  void EmitSpecial(int special, int modifiers, std::vector<InputEvent>& out);
  void EmitMouse(const MouseReport& report, std::vector<InputEvent>& out);
  void FlushPrefix(std::vector<InputEvent>& out);
  void AddPrefix(uint64_t now_us, std::vector<InputEvent>& out);
  void Timeout(std::vector<InputEvent>& out);
  void StringByte(uint8_t b, uint64_t now_us, std::vector<InputEvent>& out);

  KeyDecoderOptions options_;
  State state_ = State::kGround;
  uint64_t last_byte_us_ = 0;
  // Collected parameters of a CSI or SS3 sequence; -1 is a parameter left empty.
  std::array<int, kMaxParams> params_{};
  int param_count_ = 0;
  bool in_sub_parameter_ = false;  // after ':' until the next ';'
  uint8_t private_marker_ = 0;
  bool malformed_ = false;  // intermediates, misplaced markers or an overlong sequence
  int sequence_bytes_ = 0;
  // The old mouse form: three bytes after CSI M.
  std::array<uint8_t, 3> x10_{};
  int x10_count_ = 0;
  // A UTF-8 character under way.
  char32_t utf8_value_ = 0;
  int utf8_needed_ = 0;
  uint8_t utf8_lead_ = 0;  // a raw meta byte if nothing valid follows
  // Esc keys held as a possible prefix, and until when.
  int prefix_escs_ = 0;
  uint64_t prefix_deadline_us_ = 0;
  uint16_t mouse_buttons_ = 0;
  int string_bytes_ = 0;
  bool in_paste_ = false;  // between CSI 200~ and CSI 201~
};

}  // namespace pc::host
