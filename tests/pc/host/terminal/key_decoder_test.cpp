#include "pc/host/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace pc::host {
namespace {

constexpr uint64_t kLater = 10'000'000;  // long after every timeout

std::vector<InputEvent> DecodeAll(std::string_view bytes,
                                  TerminalFlavour flavour = TerminalFlavour::kXterm,
                                  bool utf8 = true, bool meta = true) {
  KeyDecoder decoder({flavour, utf8, false, meta});
  std::vector<InputEvent> out;
  decoder.Feed(bytes, 1000, out);
  decoder.Tick(kLater, out);
  return out;
}

std::vector<uint16_t> Keys(const std::vector<InputEvent>& events) {
  std::vector<uint16_t> keys;
  for (const InputEvent& e : events) {
    if (e.kind == InputEvent::Kind::kKey) keys.push_back(e.key);
  }
  return keys;
}

// The one-byte code the programs make of a keystroke: the character, or for an
// extended key its scan code + 113 (scan code 3 gives 127).
int KeyCodeOf(uint16_t keystroke) {
  const int ch = keystroke & 0xFF, scan = keystroke >> 8;
  if (ch != 0) return ch;
  if (scan == 3) return 127;
  return (scan + 113) & 0xFF;
}

std::vector<int> KeyCodes(std::string_view bytes,
                          TerminalFlavour flavour = TerminalFlavour::kXterm) {
  std::vector<int> codes;
  for (uint16_t k : Keys(DecodeAll(bytes, flavour))) codes.push_back(KeyCodeOf(k));
  return codes;
}

struct SequenceCase {
  const char* what;
  TerminalFlavour flavour;
  std::string bytes;
  int key_code;
};

void PrintTo(const SequenceCase& c, std::ostream* os) {
  *os << c.what;
}

class KeyCodeTable : public testing::TestWithParam<SequenceCase> {};

TEST_P(KeyCodeTable, TerminalSequenceGivesTheProgramsKeyCode) {
  const SequenceCase& c = GetParam();
  EXPECT_EQ(KeyCodes(c.bytes, c.flavour), std::vector<int>{c.key_code}) << c.what;
}

constexpr auto X = TerminalFlavour::kXterm;
constexpr auto R = TerminalFlavour::kRxvt;
constexpr auto L = TerminalFlavour::kLinux;

// Every key code the programs act on, from the forms real terminals send.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyCodeTable,
    testing::Values(
        SequenceCase{"Backspace (DEL)", X, "\x7f", 8}, SequenceCase{"Backspace (BS)", X, "\x08", 8},
        SequenceCase{"Tab", X, "\t", 9}, SequenceCase{"Ctrl-K", X, "\x0b", 11},
        SequenceCase{"Enter", X, "\r", 13}, SequenceCase{"Ctrl-T", X, "\x14", 20},
        SequenceCase{"Ctrl-C is a key", X, "\x03", 3}, SequenceCase{"printable", X, "~", 126},
        SequenceCase{"Ctrl-2 (NUL)", X, std::string(1, '\0'), 127},
        SequenceCase{"Shift-Tab", X, "\x1b[Z", 128}, SequenceCase{"Alt-Q", X, "\x1bq", 129},
        SequenceCase{"Alt-W", X, "\x1bw", 130},
        SequenceCase{"Alt-E", X,
                     "\x1b"
                     "e",
                     131},
        SequenceCase{"Alt-P", X, "\x1bp", 138},
        SequenceCase{"Alt-A", X,
                     "\x1b"
                     "a",
                     143},
        SequenceCase{"Alt-S", X, "\x1bs", 144},
        SequenceCase{"Alt-D", X,
                     "\x1b"
                     "d",
                     145},
        SequenceCase{"Alt-F", X,
                     "\x1b"
                     "f",
                     146},
        SequenceCase{"Alt-H", X, "\x1bh", 148}, SequenceCase{"Alt-K", X, "\x1bk", 150},
        SequenceCase{"Alt-L", X, "\x1bl", 151}, SequenceCase{"Alt-X", X, "\x1bx", 158},
        SequenceCase{"Alt-C", X,
                     "\x1b"
                     "c",
                     159},
        SequenceCase{"Alt-B", X,
                     "\x1b"
                     "b",
                     161},
        SequenceCase{"Alt-N", X, "\x1bn", 162}, SequenceCase{"Alt-Shift-Q", X, "\x1bQ", 129},
        SequenceCase{"F1", X, "\x1bOP", 172}, SequenceCase{"F2", X, "\x1bOQ", 173},
        SequenceCase{"F3", X, "\x1bOR", 174}, SequenceCase{"F4", X, "\x1bOS", 175},
        SequenceCase{"F5", X, "\x1b[15~", 176}, SequenceCase{"F6", X, "\x1b[17~", 177},
        SequenceCase{"F7", X, "\x1b[18~", 178}, SequenceCase{"F8", X, "\x1b[19~", 179},
        SequenceCase{"F9", X, "\x1b[20~", 180}, SequenceCase{"F10", X, "\x1b[21~", 181},
        SequenceCase{"Home", X, "\x1b[H", 184}, SequenceCase{"Up", X, "\x1b[A", 185},
        SequenceCase{"Up (application)", X, "\x1bOA", 185}, SequenceCase{"PgUp", X, "\x1b[5~", 186},
        SequenceCase{"Left", X, "\x1b[D", 188}, SequenceCase{"Right", X, "\x1b[C", 190},
        SequenceCase{"End", X, "\x1b[F", 192}, SequenceCase{"End (vt220)", X, "\x1b[4~", 192},
        SequenceCase{"Down", X, "\x1b[B", 193}, SequenceCase{"PgDn", X, "\x1b[6~", 194},
        SequenceCase{"Ins", X, "\x1b[2~", 195}, SequenceCase{"Del", X, "\x1b[3~", 196},
        SequenceCase{"Shift-F1", X, "\x1b[1;2P", 197},
        SequenceCase{"Shift-F5", X, "\x1b[15;2~", 201},
        SequenceCase{"Ctrl-F1", X, "\x1b[1;5P", 207},
        SequenceCase{"Ctrl-F1 (old xterm)", X, "\x1bO5P", 207},
        SequenceCase{"Ctrl-F3", X, "\x1b[1;5R", 209}, SequenceCase{"Ctrl-F4", X, "\x1b[1;5S", 210},
        SequenceCase{"Ctrl-F5", X, "\x1b[15;5~", 211},
        SequenceCase{"Ctrl-F8", X, "\x1b[19;5~", 214}, SequenceCase{"Alt-F1", X, "\x1b[1;3P", 217},
        SequenceCase{"Meta-F1", X, "\x1b[1;9P", 217},
        SequenceCase{"Ctrl-Alt-F1: Alt wins", X, "\x1b[1;7P", 217},
        SequenceCase{"Alt-F1 (ESC then F1 at once)", X, "\x1b\x1bOP", 217},
        SequenceCase{"Alt-F2", X, "\x1b[1;3Q", 218}, SequenceCase{"Alt-F3", X, "\x1b[1;3R", 219},
        SequenceCase{"Alt-F9", X, "\x1b[20;3~", 225}, SequenceCase{"Alt-F10", X, "\x1b[21;3~", 226},
        SequenceCase{"Ctrl-Left", X, "\x1b[1;5D", 228},
        SequenceCase{"Ctrl-Right", X, "\x1b[1;5C", 229},
        SequenceCase{"Ctrl-PgDn", X, "\x1b[6;5~", 231},
        SequenceCase{"Ctrl-PgUp", X, "\x1b[5;5~", 245},
        SequenceCase{"Alt-K (CSI u)", X, "\x1b[107;3u", 150},
        SequenceCase{"Ctrl-K (modifyOtherKeys)", X, "\x1b[27;5;107~", 11},
        SequenceCase{"keypad Enter", X, "\x1bOM", 13}, SequenceCase{"keypad 0", X, "\x1bOp", '0'},
        SequenceCase{"vt220 F1", X, "\x1b[11~", 172}, SequenceCase{"linux F1", L, "\x1b[[A", 172},
        SequenceCase{"linux F5", L, "\x1b[[E", 176}, SequenceCase{"linux Home", L, "\x1b[1~", 184},
        SequenceCase{"linux Shift-F1", L, "\x1b[25~", 197},
        SequenceCase{"linux Shift-F8", L, "\x1b[34~", 204},
        SequenceCase{"rxvt F1", R, "\x1b[11~", 172},
        SequenceCase{"rxvt Ctrl-F1", R, "\x1b[11^", 207},
        SequenceCase{"rxvt Ctrl-F3", R, "\x1b[13^", 209},
        SequenceCase{"rxvt Ctrl-F8", R, "\x1b[19^", 214},
        SequenceCase{"rxvt Alt-F1", R, "\x1b\x1b[11~", 217},
        SequenceCase{"rxvt Home", R, "\x1b[7~", 184}, SequenceCase{"rxvt End", R, "\x1b[8~", 192},
        SequenceCase{"rxvt Shift-Up", R, "\x1b[a", 185},
        SequenceCase{"rxvt Ctrl-Left", R, "\x1bOd", 228},
        SequenceCase{"rxvt Ctrl-Right", R, "\x1bOc", 229},
        SequenceCase{"rxvt Ctrl-PgDn", R, "\x1b[6^", 231},
        SequenceCase{"rxvt Ctrl-PgUp", R, "\x1b[5^", 245},
        SequenceCase{"rxvt Shift-F3", R, "\x1b[25~", 199}));

TEST(KeyDecoder, KeystrokesCarryThePcScanCodes) {
  struct {
    std::string bytes;
    uint16_t keystroke;
  } cases[] = {
      {"a", 0x1E61},
      {"A", 0x1E41},
      {"1", 0x0231},
      {"!", 0x0221},
      {" ", 0x3920},
      {"\x0b", 0x250B},
      {"\r", 0x1C0D},
      {"\n", 0x240A},
      {"\x7f", 0x0E08},
      {"\t", 0x0F09},
      {"\x1b", 0x011B},
      {std::string(1, '\0'), 0x0300},
      {"\x1c", 0x2B1C},
      {"\x1b[1;3P", 0x6800},
      {"\x1b"
       "1",
       0x7800},
      {"\x1b"
       "0",
       0x8100},
      {"\x1b\x7f", 0x0E00},
      {"\x1b\r", 0x1C00},
      {"\x1b[1;5A", 0x8D00},
      {"\x1b[1;3B", 0xA000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Keys(DecodeAll(c.bytes)), std::vector<uint16_t>{c.keystroke})
        << testing::PrintToString(c.bytes);
  }
}

TEST(KeyDecoder, NonAsciiCharactersBecomeCodePage437) {
  constexpr auto kXterm = TerminalFlavour::kXterm;
  EXPECT_EQ(Keys(DecodeAll("\xc3\xa9", kXterm, true, false)), std::vector<uint16_t>{0x0082});  // é
  EXPECT_EQ(Keys(DecodeAll("\xce\x98")), std::vector<uint16_t>{0x00E9});                       // Θ
  EXPECT_EQ(Keys(DecodeAll("\xe2\x82\xac"
                           "x")),
            std::vector<uint16_t>{0x2D78});  // € dropped
  EXPECT_EQ(Keys(DecodeAll("\xc3x", kXterm, true, false)),
            std::vector<uint16_t>{0x2D78});  // broken
  EXPECT_EQ(Keys(DecodeAll("\xe9", kXterm, false, false)),
            std::vector<uint16_t>{0x0082});  // Latin-1 é
  // Characters of 80h-FFh without an Alt key behind their low bits stay themselves.
  EXPECT_EQ(Keys(DecodeAll("\xc2\xa3")), std::vector<uint16_t>{0x009C});  // £ (low bits: #)
}

// A meta key that sets the eighth bit (xterm's default) sends Alt-Q as F1h: in UTF-8 as
// U+00F1, raw, or in Latin-1.
TEST(KeyDecoder, EighthBitMetaIsAlt) {
  constexpr auto kXterm = TerminalFlavour::kXterm;
  struct {
    std::string bytes;
    bool utf8;
    std::vector<uint16_t> keys;
  } cases[] = {
      {"\xc3\xb1"
       "y",
       true,
       {0x1000, 0x1579}},            // Alt-Q, Y
      {"\xc3\xb8", true, {0x2D00}},  // Alt-X
      {"\xc2\xb1", true, {0x7800}},  // Alt-1
      {"\xc2\x8d", true, {0x1C00}},  // Alt-Enter
      {"\xf1"
       "y",
       true,
       {0x1000, 0x1579}},        // a raw byte in a UTF-8 locale
      {"\xf1", true, {0x1000}},  // ... alone, once nothing follows
      {"\xb1", true, {0x7800}},  // ... that cannot begin UTF-8
      {"\xf1"
       "y",
       false,
       {0x1000, 0x1579}},  // Latin-1
      {"\x1bq"
       "y",
       true,
       {0x1000, 0x1579}},  // and Esc-prefixed, as before
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Keys(DecodeAll(c.bytes, kXterm, c.utf8)), c.keys)
        << testing::PrintToString(c.bytes) << (c.utf8 ? " utf8" : " latin-1");
  }
}

TEST(KeyDecoder, SeveralKeysInOneRead) {
  EXPECT_EQ(KeyCodes("ab\x1b[Ac\x1bOP\x1bq"), (std::vector<int>{'a', 'b', 185, 'c', 172, 129}));
}

TEST(KeyDecoder, UnknownAndMalformedSequencesAreDroppedWhole) {
  const char* cases[] = {
      "\x1b[?1;2c",     // device attributes answer
      "\x1b[I",         // focus in
      "\x1b[99~",       // no such key
      "\x1b[1;5X",      // no such final
      "\x1b[1 q",       // intermediate byte
      "\x1b[<64;3;4M",  // wheel
      "\x1bOz",
  };
  for (const char* bytes : cases) {
    EXPECT_EQ(KeyCodes(std::string(bytes) + "z"), std::vector<int>{'z'})
        << testing::PrintToString(bytes);
  }
  // An overlong sequence is dropped up to its final byte, however long.
  EXPECT_EQ(KeyCodes("\x1b[" + std::string(300, '7') + "~z"), std::vector<int>{'z'});
  EXPECT_EQ(KeyCodes("\x1b[" + std::string(300, ';') + "Az"), std::vector<int>{'z'});
}

// What a terminal's strings would type: nothing. Each is followed by a key that must
// come through on its own.
TEST(KeyDecoder, TerminalStringsAreSwallowedToTheirTerminator) {
  const std::string long_title = "\x1b]2;" + std::string(5000, 'x') + "\x07";
  const struct {
    const char* what;
    std::string bytes;
    bool utf8;
  } cases[] = {
      {"OSC ended by BEL", "\x1b]0;x\x07", true},
      {"OSC ended by ST", "\x1b]11;rgb:0000/0000/0000\x1b\\", true},
      {"DCS answer", "\x1bP1$r0;1m\x1b\\", true},
      {"APC", "\x1b_Gi=31;OK\x1b\\", true},
      {"PM", "\x1b^private\x1b\\", true},
      {"SOS", "\x1bXstring\x1b\\", true},
      {"OSC cut by CAN", "\x1b]0;abc\x18", true},
      {"8-bit OSC and ST outside UTF-8",
       "\x9d"
       "0;t\x9c",
       false},
      {"8-bit DCS ended by BEL outside UTF-8", "\x90qq\x07", false},
  };
  for (const auto& c : cases) {
    const std::vector<InputEvent> got = DecodeAll(c.bytes + "z", TerminalFlavour::kXterm, c.utf8);
    std::vector<int> codes;
    for (uint16_t k : Keys(got)) codes.push_back(KeyCodeOf(k));
    EXPECT_EQ(codes, std::vector<int>{'z'}) << c.what;
  }
  // An ESC that is no ST ends the string and begins its own sequence (here F1).
  EXPECT_EQ(KeyCodes("\x1b]0;t\x1bOPz"), (std::vector<int>{172, 'z'}));
  // A string past the bound is cut off: only the bytes after the bound are keys.
  const std::vector<int> after_bound = KeyCodes(long_title);
  EXPECT_LE(after_bound.size(), 5002u - KeyDecoder::kMaxStringBytes);
  EXPECT_FALSE(after_bound.empty());
}

// A paste is typed text: the markers give nothing, the text every key, and an escape
// sequence inside it presses nothing.
TEST(KeyDecoder, BracketedPasteIsTypedKeys) {
  EXPECT_EQ(KeyCodes("\x1b[200~CQ de\r\x1b[201~z"),
            (std::vector<int>{'C', 'Q', ' ', 'd', 'e', 13, 'z'}));
  EXPECT_EQ(KeyCodes("\x1b[200~a\x1b[11~b\x1bOPc\x1bxd\x1b]0;t\x07"
                     "e\x1b\x1b[201~\x1bOP"),
            (std::vector<int>{'a', 'b', 'c', 'd', 'e', 172}));
  // A paste without its end is over once the terminal has been quiet.
  KeyDecoder d;
  std::vector<InputEvent> out;
  d.Feed("\x1b[200~ab", 1000, out);
  d.Feed("\x1bOP", 1000 + KeyDecoder::kPasteGapUs, out);
  d.Tick(kLater, out);
  std::vector<int> codes;
  for (uint16_t k : Keys(out)) codes.push_back(KeyCodeOf(k));
  EXPECT_EQ(codes, (std::vector<int>{'a', 'b', 172}));
}

// The keys of a paste are marked as pasted, and only those: the program may drop what it
// has no room for without dropping a key typed after it.
TEST(KeyDecoder, PastedKeysAreMarked) {
  KeyDecoder d;
  std::vector<InputEvent> out;
  d.Feed("x\x1b[200~ab", 1000, out);
  EXPECT_TRUE(d.InPaste());
  d.Feed("c\x1b[201~y", 2000, out);
  EXPECT_FALSE(d.InPaste());
  d.Tick(kLater, out);
  std::vector<std::pair<int, bool>> keys;
  for (const InputEvent& e : out) keys.emplace_back(KeyCodeOf(e.key), e.pasted);
  EXPECT_EQ(keys, (std::vector<std::pair<int, bool>>{
                      {'x', false}, {'a', true}, {'b', true}, {'c', true}, {'y', false}}));
}

TEST(KeyDecoder, TruncatedSequences) {
  // Cut short by the next sequence or a control character: the rest is taken anew.
  EXPECT_EQ(KeyCodes("\x1b[1;\x1b[A"), std::vector<int>{185});
  EXPECT_EQ(KeyCodes("\x1b[1\r"), std::vector<int>{13});
  // Left unfinished: dropped once the sequence timeout has passed.
  EXPECT_EQ(KeyCodes("\x1b[1;5"), std::vector<int>{});
  EXPECT_EQ(KeyCodes("\x1b[<0;1"), std::vector<int>{});
  EXPECT_EQ(KeyCodes("\x1b[M!"), std::vector<int>{});
  // ESC [ and ESC O on their own are Alt with that key.
  EXPECT_EQ(Keys(DecodeAll("\x1b[")), std::vector<uint16_t>{0x1A00});
  EXPECT_EQ(Keys(DecodeAll("\x1bO")), std::vector<uint16_t>{0x1800});
}

TEST(KeyDecoder, SequenceSplitAcrossReadsWithinTheTimeout) {
  KeyDecoder d;
  std::vector<InputEvent> out;
  d.Feed("\x1b", 1000, out);
  d.Feed("[1;", 2000, out);
  d.Feed("5P", 3000, out);
  EXPECT_EQ(Keys(out), std::vector<uint16_t>{0x5E00});  // Ctrl-F1
  EXPECT_FALSE(d.Pending());
}

// The Esc-prefixed forms, typed by hand: each key a little while after the one before.
class EscPrefix : public testing::Test {
 protected:
  void Type(std::string_view bytes) {
    now_us_ += 100'000;
    decoder_.Feed(bytes, now_us_, out_);
  }
  std::vector<int> Codes() {
    std::vector<int> codes;
    for (uint16_t k : Keys(out_)) codes.push_back(KeyCodeOf(k));
    return codes;
  }
  void Wait(uint64_t us) {
    now_us_ += us;
    decoder_.Tick(now_us_, out_);
  }

  KeyDecoder decoder_;
  std::vector<InputEvent> out_;
  uint64_t now_us_ = 0;
};

TEST_F(EscPrefix, EscThenFunctionKeyIsAlt) {
  Type("\x1b");
  Type("\x1bOP");
  EXPECT_EQ(Codes(), std::vector<int>{217});
  Type("\x1b");
  Type("\x1b[21~");
  EXPECT_EQ(Codes(), (std::vector<int>{217, 226}));
}

TEST_F(EscPrefix, EscEscThenFunctionKeyIsCtrl) {
  Type("\x1b");
  Type("\x1b");
  Type("\x1bOP");
  Type("\x1b");
  Type("\x1b");
  Type("\x1b[6~");
  EXPECT_EQ(Codes(), (std::vector<int>{207, 231}));
}

TEST_F(EscPrefix, EscThenDigitIsFunctionKeyOnlyWithoutFunctionKeys) {
  // A terminal with function keys: Esc (leaving a pull-down) then "2" is two keys and
  // never F2, which would key the transmitter.
  Type("\x1b");
  Type("2");
  EXPECT_EQ(Codes(), (std::vector<int>{27, '2'}));
  out_.clear();
  decoder_.SetEscDigitFunctionKeys(true);
  Type("\x1b");
  Type("1");
  Type("\x1b");
  Type("0");
  EXPECT_EQ(Codes(), (std::vector<int>{172, 181}));
}

TEST_F(EscPrefix, LoneEscArrivesWhenTheWindowEnds) {
  Type("\x1b");
  Wait(KeyDecoder::kSequenceTimeoutUs);
  EXPECT_EQ(Codes(), std::vector<int>{});
  EXPECT_TRUE(decoder_.Pending());
  EXPECT_LE(decoder_.DeadlineUs(), now_us_ + KeyDecoder::kPrefixWindowUs);
  Wait(KeyDecoder::kPrefixWindowUs);
  EXPECT_EQ(Codes(), std::vector<int>{27});
  EXPECT_FALSE(decoder_.Pending());
}

TEST_F(EscPrefix, OtherKeysAfterEscGiveTheEscFirst) {
  Type("\x1b");
  Type("x");  // typed after the Esc: not Alt-X
  Type("\x1b");
  Type("\x1b[1;5P");  // already modified: the prefix does not apply
  Type("\x1b");
  Type("\x1b[<0;5;5M");
  EXPECT_EQ(Codes(), (std::vector<int>{27, 'x', 27, 207, 27}));
  EXPECT_EQ(out_.back().kind, InputEvent::Kind::kMouse);
}

TEST_F(EscPrefix, FunctionKeyAfterTheWindowIsPlain) {
  Type("\x1b");
  Wait(KeyDecoder::kPrefixWindowUs + KeyDecoder::kSequenceTimeoutUs);
  Type("\x1bOP");
  EXPECT_EQ(Codes(), (std::vector<int>{27, 172}));
}

TEST_F(EscPrefix, ThreeEscsKeepTwoAsPrefix) {
  Type("\x1b");
  Type("\x1b");
  Type("\x1b");
  Type("\x1bOP");
  EXPECT_EQ(Codes(), (std::vector<int>{27, 207}));
}

TEST(KeyDecoderMouse, SgrReportsTrackButtonsAndPosition) {
  KeyDecoder d;
  std::vector<InputEvent> out;
  d.Feed("\x1b[<0;10;5M", 0, out);    // left down
  d.Feed("\x1b[<32;11;5M", 0, out);   // dragged with the left held
  d.Feed("\x1b[<2;11;5M", 0, out);    // right down
  d.Feed("\x1b[<0;11;5m", 0, out);    // left up
  d.Feed("\x1b[<2;11;5m", 0, out);    // right up
  d.Feed("\x1b[<35;40;20M", 0, out);  // motion, nothing held
  ASSERT_EQ(out.size(), 6u);
  const MouseReport expected[] = {{1, 10, 5}, {1, 11, 5}, {3, 11, 5},
                                  {2, 11, 5}, {0, 11, 5}, {0, 40, 20}};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(out[i].kind, InputEvent::Kind::kMouse);
    EXPECT_EQ(out[i].mouse, expected[i]) << i;
  }
}

TEST(KeyDecoderMouse, ReportsPastTheScreenPassAndMalformedOnesLeaveNoKeys) {
  // A terminal larger than 80 x 25 reports cells beyond it: still the mouse.
  const auto far = DecodeAll("\x1b[<0;300;200M\x1b[<0;300;200m");
  ASSERT_EQ(far.size(), 2u);
  EXPECT_EQ(far[0].mouse, (MouseReport{1, 300, 200}));
  EXPECT_EQ(far[1].mouse, (MouseReport{0, 300, 200}));
  // Cell 0, a missing or huge coordinate, a wheel: nothing, and no byte as a key.
  for (const char* bad : {"\x1b[<0;0;5M", "\x1b[<0;5M", "\x1b[<M", "\x1b[<0;5;99999999999M",
                          "\x1b[<64;5;5M", "\x1b[<0;5;5;7;8;9;10;11;12;13M"}) {
    for (const InputEvent& e : DecodeAll(bad)) {
      EXPECT_NE(e.kind, InputEvent::Kind::kKey) << bad;
    }
  }
}

TEST(KeyDecoderMouse, OldFormReports) {
  const auto events =
      DecodeAll(std::string("\x1b[M") + char(32 + 0) + char(32 + 10) + char(32 + 5) + "\x1b[M" +
                char(32 + 3) + char(32 + 12) + char(32 + 6));
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].mouse, (MouseReport{1, 10, 5}));
  EXPECT_EQ(events[1].mouse, (MouseReport{0, 12, 6}));
  // A position byte below 33 names no cell: the report is dropped.
  EXPECT_TRUE(DecodeAll(std::string("\x1b[M") + char(32) + char(32) + char(37)).empty());
}

TEST(KeyDecoder, FlavourFromTerm) {
  EXPECT_EQ(FlavourFromTerm("rxvt-unicode-256color"), TerminalFlavour::kRxvt);
  EXPECT_EQ(FlavourFromTerm("linux"), TerminalFlavour::kLinux);
  EXPECT_EQ(FlavourFromTerm("xterm-256color"), TerminalFlavour::kXterm);
  EXPECT_EQ(FlavourFromTerm("tmux-256color"), TerminalFlavour::kXterm);
}

}  // namespace
}  // namespace pc::host
