// The type-ahead buffer: what is held and released, how lines wrap in the window, the
// full warning, the transmit pump and its end of over, and that waiting text is never
// overwritten when the buffer is nearly full.
#include "dorv777/traffic/type_ahead.h"

#include <gtest/gtest.h>

#include "dorv777/control/mode_control.h"
#include "dorv777/link/serial_port.h"
#include "dorv777/link/tono_commands.h"
#include "dorv777/station/settings.h"
#include "tests/dorv777/link/link_test_support.h"

namespace {

using dorv::link;
using dorv::Settings;
using dorv::type_ahead;

class TypeAheadTest : public ::testing::Test {
 protected:
  void SetUp() override { linktest::StartLikeTheProgram(); }

  void Type(std::string_view keys) {
    for (const char c : keys) dorv::PutTypeAhead(c);
  }
  // Buffer text from just after `from` up to and including `to`.
  static std::string Between(uint16_t from, uint16_t to) {
    std::string out;
    for (uint16_t p = from; p != to;) {
      p = p == dorv::kTypeAheadSize ? 1 : static_cast<uint16_t>(p + 1);
      out += type_ahead().TypeAheadBuffer[p - 1];
    }
    return out;
  }
  static std::string Waiting() {
    return Between(type_ahead().TaSendIndex, type_ahead().TaWriteIndex);
  }
  static std::string Released() {
    return Between(type_ahead().TaSendIndex, type_ahead().TaCommitIndex);
  }
  // Runs the pump n times, letting the line take each character.
  void Pump(int n = 50) {
    for (int i = 0; i < n; ++i) {
      dorv::PumpTransmit();
      pc_.Run(9'000);
    }
  }
  // Screen columns 2-79 of a row of the type-ahead window, trailing blanks cut.
  std::string WindowRow(int row) const {
    std::string s = pc_.Row(row).substr(1, 78);
    return s.erase(s.find_last_not_of(' ') + 1);
  }
  bool Beeped(uint16_t hz) const {
    for (const auto& t : pc_.tones()) {
      if (t.hz == hz) return true;
    }
    return false;
  }
  harness::Pc pc_;
};

TEST_F(TypeAheadTest, WordModeHoldsAWordUntilItEnds) {
  dorv::SetReceiveState(false);
  Type("ABC\b\b");
  Pump();
  EXPECT_EQ(Waiting(), "A");
  EXPECT_EQ(WindowRow(17), "A");
  EXPECT_TRUE(pc_.line().sent().empty());
  Type(" ");
  Pump();
  EXPECT_EQ(pc_.line().SentBytes(), "A ");
}

TEST_F(TypeAheadTest, EnterStoresCrLfAndCannedCrLfGivesAnExtraLf) {
  Type("HI\r");
  EXPECT_EQ(Waiting(), "HI\r\n");
  EXPECT_EQ(Released(), "HI\r\n");
  EXPECT_EQ(type_ahead().TaColumn, 0);
  dorv::FeedTypeAhead("X\r\nY ");
  EXPECT_EQ(Waiting(), "HI\r\nX\r\n\nY ");
  EXPECT_EQ(WindowRow(17), "HI");
  EXPECT_EQ(WindowRow(18), "X");
  EXPECT_EQ(WindowRow(19), "Y");
}

struct BackspaceCase {
  const char* name;
  bool word_mode;
  std::string typed;
};

class RefusedBackspaceTest : public TypeAheadTest,
                             public ::testing::WithParamInterface<BackspaceCase> {};

TEST_P(RefusedBackspaceTest, BeepsShortAndChangesNothing) {
  Settings().WordMode = GetParam().word_mode;
  Type(GetParam().typed);
  const std::string before = Waiting();
  Type("\b");
  EXPECT_EQ(Waiting(), before);
  ASSERT_FALSE(pc_.tones().empty());
  EXPECT_EQ(pc_.tones()[0].hz, 750);
  ASSERT_GE(pc_.tones().size(), 2u);
  EXPECT_NEAR(static_cast<double>(pc_.tones()[1].at_us - pc_.tones()[0].at_us), 40'000, 1'000);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedBackspaceTest,
                         ::testing::Values(BackspaceCase{"CharacterMode", false, "ABC"},
                                           BackspaceCase{"ReleasedWord", true, "ABC "},
                                           BackspaceCase{"AcrossALineEnd", true, "ABC\r"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TypeAheadTest, SpaceAfter77CharactersEndsTheLine) {
  const std::string line = std::string(40, 'A') + " " + std::string(36, 'B');
  Type(line + " ");
  EXPECT_EQ(Waiting(), line + "\r\n");
  EXPECT_EQ(type_ahead().TaColumn, 0);
  EXPECT_EQ(WindowRow(17), line);
}

TEST_F(TypeAheadTest, The78thCharacterMovesThePartialWordToTheNextLine) {
  const std::string word(67, 'W');
  Type("THE QUICK " + word + "Z");
  EXPECT_EQ(Waiting(), "THE QUICK \r\n" + word + "Z");
  EXPECT_EQ(Released(), "THE QUICK ") << "the moved word stays held";
  EXPECT_EQ(WindowRow(17), "THE QUICK");
  EXPECT_EQ(WindowRow(18), word + "Z");
  EXPECT_EQ(type_ahead().TaColumn, 68);
  // The word is still one word: backspace works on it on the new line.
  Type("\b");
  EXPECT_EQ(WindowRow(18), word);
}

struct BreakCase {
  const char* name;
  bool word_mode;
};

class LongWordTest : public TypeAheadTest, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(LongWordTest, IsBrokenAfterThe77thCharacter) {
  Settings().WordMode = GetParam().word_mode;
  const std::string word(77, 'A');
  Type(word + "BC");
  EXPECT_EQ(Waiting(), word + "\r\nBC");
  EXPECT_EQ(WindowRow(17), word);
  EXPECT_EQ(WindowRow(18), "BC");
  EXPECT_EQ(Released(), GetParam().word_mode ? word : word + "\r\nBC");
}

INSTANTIATE_TEST_SUITE_P(Modes, LongWordTest,
                         ::testing::Values(BreakCase{"WordMode", true},
                                           BreakCase{"CharacterMode", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CaseCase {
  const char* name;
  uint8_t mode;
  std::string stored;
};

class CaseTest : public TypeAheadTest, public ::testing::WithParamInterface<CaseCase> {};

TEST_P(CaseTest, UpperCasesExceptInAscii) {
  Settings().TonoMode = GetParam().mode;
  Type("Abc 1?");
  EXPECT_EQ(Waiting(), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Modes, CaseTest,
                         ::testing::Values(CaseCase{"Baudot", dorv::kBaudot, "ABC 1?"},
                                           CaseCase{"Amtor", dorv::kAmtor, "ABC 1?"},
                                           CaseCase{"Cw", dorv::kCw, "ABC 1?"},
                                           CaseCase{"Ascii", dorv::kAscii, "Abc 1?"}),
                         [](const auto& info) { return std::string(info.param.name); });

class ReceiveOnlyModeTest : public TypeAheadTest, public ::testing::WithParamInterface<uint8_t> {};

TEST_P(ReceiveOnlyModeTest, RefusesKeysWithTheErrorBeep) {
  Settings().TonoMode = GetParam();
  Type("A");
  EXPECT_EQ(Waiting(), "");
  EXPECT_EQ(WindowRow(17), "");
  ASSERT_GE(pc_.tones().size(), 2u);
  EXPECT_EQ(pc_.tones()[0].hz, 1000);
  EXPECT_EQ(pc_.tones()[1].hz, 500);
}

INSTANTIATE_TEST_SUITE_P(Modes, ReceiveOnlyModeTest,
                         ::testing::Values(dorv::kAuto, dorv::kAmtorL, dorv::kBitInv));

TEST_F(TypeAheadTest, CtsLowStopsThePumpWhileTypingGoesOn) {
  Settings().WordMode = false;
  dorv::SetReceiveState(false);
  pc_.line().SetCts(false);
  Type("AB");
  Pump();
  Type("CD");
  EXPECT_TRUE(pc_.line().sent().empty());
  EXPECT_EQ(Waiting(), "ABCD");
  pc_.line().SetCts(true);
  Pump();
  EXPECT_EQ(pc_.line().SentBytes(), "ABCD");
}

TEST_F(TypeAheadTest, TabEndsTheOverAndLaterTextWaits) {
  dorv::TogglePtt();
  Type("HI THERE");
  dorv::TogglePtt();  // end of over: TAB behind the text, all released
  Pump();
  EXPECT_EQ(pc_.line().SentBytes(), "HI THERE\t");
  EXPECT_FALSE(link().TxEnabled);
  Type("NEXT ");
  Pump();
  EXPECT_EQ(pc_.line().SentBytes(), "HI THERE\t");
  EXPECT_EQ(Waiting(), "NEXT ");
}

struct CwTabCase {
  const char* name;
  bool receiving;
};

class CwTabTest : public TypeAheadTest, public ::testing::WithParamInterface<CwTabCase> {};

TEST_P(CwTabTest, GoesOutAsASpace) {
  Settings().TonoMode = dorv::kCw;
  dorv::SetReceiveState(false);
  dorv::FeedTypeAhead("AB\tC");
  dorv::CommitTypeAhead();
  link().Receiving = GetParam().receiving;
  Pump();
  // Receiving: the TAB still ends the over, and C waits.
  EXPECT_EQ(pc_.line().SentBytes(), GetParam().receiving ? "AB " : "AB C");
  EXPECT_EQ(link().TxEnabled, !GetParam().receiving);
}

INSTANTIATE_TEST_SUITE_P(States, CwTabTest,
                         ::testing::Values(CwTabCase{"Receiving", true},
                                           CwTabCase{"Sending", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Lines of 70 characters and Enter take 72 positions each and never wrap.
void FillTo(uint16_t free_wanted) {
  while (dorv::TypeAheadFree() > free_wanted) {
    const bool line_full = type_ahead().TaColumn == 70;
    dorv::PutTypeAhead(line_full && dorv::TypeAheadFree() >= free_wanted + 2 ? '\r' : 'A');
  }
}

TEST_F(TypeAheadTest, FullWarningFromFree12UntilSendingBringsFreeBackTo15) {
  Settings().WordMode = false;
  FillTo(12);
  ASSERT_EQ(dorv::TypeAheadFree(), 12);
  const std::size_t tones_before = pc_.tones().size();
  Type("B");
  ASSERT_GT(pc_.tones().size(), tones_before);
  EXPECT_EQ(pc_.tones()[tones_before].hz, 750);
  EXPECT_TRUE(type_ahead().TaFullShown);
  EXPECT_EQ(pc_.Row(1).substr(27, 24), " TYPE AHEAD BUFFER FULL ");
  EXPECT_EQ(pc_.Attr(46, 0), 0x8E) << "FULL blinks in MessageForeground";
  EXPECT_EQ(pc_.Attr(27, 0), 0x0E);

  dorv::SetReceiveState(false);
  for (int i = 0; i < 10 && dorv::TypeAheadFree() < 15; ++i) Pump(1);
  EXPECT_EQ(dorv::TypeAheadFree(), 15);
  EXPECT_FALSE(type_ahead().TaFullShown);
  const std::string top = pc_.ScreenBytes().substr(27, 24);
  EXPECT_EQ(top, std::string(8, '\xCD') + " DORV-777 " + std::string(6, '\xCD'));
  EXPECT_EQ(pc_.Attr(27, 0), 0x05) << "the frame colour";
}

TEST_F(TypeAheadTest, BackspaceThatBringsFreeBackTo15ClearsTheWarning) {
  Settings().WordMode = false;
  FillTo(16);
  Settings().WordMode = true;
  Type("ABC");  // the C comes at free 14: the warning shows
  ASSERT_TRUE(type_ahead().TaFullShown);
  Type("\b");
  EXPECT_EQ(dorv::TypeAheadFree(), 14);
  EXPECT_TRUE(type_ahead().TaFullShown);
  Type("\b");
  EXPECT_EQ(dorv::TypeAheadFree(), 15);
  EXPECT_FALSE(type_ahead().TaFullShown);
}

// Near full, a character that brings a wrap (CR LF and itself, three positions) is taken
// only when all three fit besides the room kept for the end-of-over TAB; the text
// already waiting is never overwritten.
struct NearFullCase {
  const char* name;
  std::size_t first_line;  // characters typed before the first Enter
  uint16_t free_before;    // free positions when the 78th character of a line comes
  bool accepted;
};

class NearFullTest : public TypeAheadTest, public ::testing::WithParamInterface<NearFullCase> {};

TEST_P(NearFullTest, NeverOverwritesWaitingText) {
  const NearFullCase& c = GetParam();
  Settings().WordMode = false;
  const std::string first = std::string(c.first_line, 'X') + "\r";
  Type(first);
  // 37 full lines: 37 * 77 characters and 36 wraps.
  for (int i = 0; i < 37 * 77; ++i) dorv::PutTypeAhead(static_cast<char>('A' + i % 26));
  ASSERT_EQ(dorv::TypeAheadFree(), c.free_before);
  ASSERT_EQ(type_ahead().TaColumn, 77);
  const std::string before = Waiting();

  Type("Z");
  if (c.accepted) {
    EXPECT_EQ(Waiting(), before + "\r\nZ");
    EXPECT_EQ(dorv::TypeAheadFree(), c.free_before - 3);
  } else {
    EXPECT_EQ(Waiting(), before);
  }
  // Whatever follows, nothing more fits in and what waits stays intact.
  Type("QRSTU \r");
  EXPECT_EQ(Waiting().substr(0, first.size() + 1), std::string(c.first_line, 'X') + "\r\n");
  EXPECT_LE(Waiting().size(), 2998u);
  EXPECT_EQ(Waiting().substr(0, before.size()), before);
}

INSTANTIATE_TEST_SUITE_P(Room, NearFullTest,
                         ::testing::Values(NearFullCase{"SixFree", 69, 6, true},
                                           NearFullCase{"FiveFree", 70, 5, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A buffer filled to the last position typing can take still ends the over on F2: the
// TAB goes in behind the text, and once the text is sent the transmitter drops.
TEST_F(TypeAheadTest, FullBufferStillTakesTheEndOfOver) {
  Settings().WordMode = false;
  pc_.line().SetCts(false);
  dorv::TogglePtt();
  ASSERT_FALSE(link().Receiving);
  for (int i = 0; i < 3000; ++i) Type(type_ahead().TaColumn == 70 ? "\r" : "A");
  const std::string before = Waiting();
  Type("B");
  ASSERT_EQ(Waiting(), before) << "the buffer is full for typing";
  dorv::TogglePtt();
  EXPECT_EQ(Waiting(), before + "\t");
  EXPECT_TRUE(link().Receiving);
  pc_.line().SetCts(true);
  Pump(3100);
  EXPECT_EQ(pc_.line().SentBytes(), before + "\t");
  EXPECT_FALSE(link().TxEnabled) << "the over has ended";
}

TEST_F(TypeAheadTest, EmptyTypeAheadStartsAfresh) {
  Type("SOME TEXT");
  dorv::EmptyTypeAhead();
  EXPECT_EQ(Waiting(), "");
  EXPECT_EQ(dorv::TypeAheadFree(), 2998);
  EXPECT_EQ(type_ahead().TaColumn, 0);
  EXPECT_EQ(type_ahead().TaWriteIndex, 1);
}

}  // namespace
