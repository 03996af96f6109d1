#include "tono/unit/command_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tono {
namespace {

constexpr uint64_t kCharUs = 8334;  // one character at 1200 bit/s

// Feeds bytes a character time apart from start_us, then lets any pending command
// time out; returns every command in order.
std::vector<Command> ParseAll(CommandParser& parser, const std::string& bytes,
                              uint64_t start_us = 0) {
  std::vector<Command> commands;
  uint64_t now = start_us;
  auto take = [&](const Parsed& p) {
    for (int i = 0; i < p.count; ++i) commands.push_back(p.items[i]);
  };
  for (char c : bytes) {
    take(parser.Feed(now, static_cast<uint8_t>(c)));
    now += kCharUs;
  }
  take(parser.Expire(now + CommandParser::kParamGapUs));
  return commands;
}

std::vector<Command> ParseAll(const std::string& bytes, bool amtor = false) {
  CommandParser parser;
  parser.SetAmtor(amtor);
  return ParseAll(parser, bytes);
}

Command Cmd(CommandKind kind, char value = 0, std::string text = {}) {
  return {kind, value, std::move(text)};
}

struct CommandCase {
  std::string bytes;
  Command expected;
};

// The whole vocabulary DORV777 sends, each command alone.
TEST(CommandParserTest, EveryCommandOfTheVocabulary) {
  const std::string esc = "\x1b";
  const std::vector<CommandCase> cases = {
      {esc + "M0", Cmd(CommandKind::kMode, '0')},
      {esc + "M1", Cmd(CommandKind::kMode, '1')},
      {esc + "M3", Cmd(CommandKind::kMode, '3')},
      {esc + "M4", Cmd(CommandKind::kMode, '4')},
      {esc + "M5", Cmd(CommandKind::kMode, '5')},
      {esc + "M6", Cmd(CommandKind::kMode, '6')},
      {esc + "M7", Cmd(CommandKind::kMode, '7')},
      {esc + "K1", Cmd(CommandKind::kSwitch, '1')},
      {esc + "K3", Cmd(CommandKind::kSwitch, '3')},
      {esc + "K5", Cmd(CommandKind::kSwitch, '5')},
      {esc + "K6", Cmd(CommandKind::kSwitch, '6')},
      {esc + "O1", Cmd(CommandKind::kInvert, '1')},
      {esc + "O2", Cmd(CommandKind::kInvert, '2')},
      {esc + "T4", Cmd(CommandKind::kTone, '4')},
      {esc + "L0", Cmd(CommandKind::kLine, '0')},
      {esc + "SA", Cmd(CommandKind::kSpeedAuto)},
      {esc + "S045", Cmd(CommandKind::kSpeed, 0, "045")},
      {esc + "S45.5", Cmd(CommandKind::kSpeed, 0, "45.5")},
      {esc + "G01101", Cmd(CommandKind::kBitPattern, 0, "01101")},
      {esc + "JCABCD" + esc, Cmd(CommandKind::kStore, 'C', "ABCD")},
      {esc + "JDWXYZ" + esc, Cmd(CommandKind::kStore, 'D', "WXYZ")},
      {esc + "JEK1ABC/P" + esc, Cmd(CommandKind::kStore, 'E', "K1ABC/P")},
      {esc + "FKABC", Cmd(CommandKind::kSelFecCode, 0, "KABC")},
      {esc + "HKABC", Cmd(CommandKind::kArqCode, 0, "KABC")},
      {esc + "X", Cmd(CommandKind::kCaseToggle)},
      {esc + "/", Cmd(CommandKind::kSlash)},
      {esc + "V", Cmd(CommandKind::kAmtorDelay)},
      {esc + "W", Cmd(CommandKind::kKill)},
      {esc + "4", Cmd(CommandKind::kWru)},
      {esc + "?", Cmd(CommandKind::kStatus)},
      {esc + "Q", Cmd(CommandKind::kFox)},
      {esc + "Y", Cmd(CommandKind::kRy)},
      {esc + "I", Cmd(CommandKind::kCwId)},
      {esc + "B", Cmd(CommandKind::kFec)},
      {esc + "AWRTY", Cmd(CommandKind::kArqCall, 0, "WRTY")},
      {esc + "A", Cmd(CommandKind::kArqCall, 0, "")},  // bare: taken when the gap passes
      {esc + "C", Cmd(CommandKind::kSelcalToggle)},
      {"\t", Cmd(CommandKind::kTab)},
      {"\x18", Cmd(CommandKind::kCan)},
      {"K", Cmd(CommandKind::kText, 'K')},
      {"\r", Cmd(CommandKind::kText, '\r')},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.bytes);
    const std::vector<Command> got = ParseAll(c.bytes);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], c.expected);
  }
}

// The initialisation as DORV777 sends it, 125 ms apart, fed one byte per call.
TEST(CommandParserTest, InitialisationSequenceFedByteByByte) {
  CommandParser parser;
  const std::vector<std::string> steps = {"\x18",
                                          "\x1bM3",
                                          "\x1bT1",
                                          "\x1bJEK1ABC\x1b",
                                          "\x1bL0",
                                          "\x1bJCABCD\x1b",
                                          "\x1b"
                                          "FKABC",
                                          "\x1bHKABC",
                                          "\x1bK3",
                                          "\x1bK6",
                                          "\x18",
                                          "\x1bK1",
                                          "\x1b?"};
  std::vector<Command> got;
  uint64_t now = 0;
  for (const std::string& step : steps) {
    for (Command& c : ParseAll(parser, step, now)) got.push_back(c);
    now += 125'000 + step.size() * kCharUs;
  }
  const std::vector<Command> expected = {Cmd(CommandKind::kCan),
                                         Cmd(CommandKind::kMode, '3'),
                                         Cmd(CommandKind::kTone, '1'),
                                         Cmd(CommandKind::kStore, 'E', "K1ABC"),
                                         Cmd(CommandKind::kLine, '0'),
                                         Cmd(CommandKind::kStore, 'C', "ABCD"),
                                         Cmd(CommandKind::kSelFecCode, 0, "KABC"),
                                         Cmd(CommandKind::kArqCode, 0, "KABC"),
                                         Cmd(CommandKind::kSwitch, '3'),
                                         Cmd(CommandKind::kSwitch, '6'),
                                         Cmd(CommandKind::kCan),
                                         Cmd(CommandKind::kSwitch, '1'),
                                         Cmd(CommandKind::kStatus)};
  EXPECT_EQ(got, expected);
}

// Commands back to back with text, in one stream: each command ends where its
// parameter does and the text around it stays text.
TEST(CommandParserTest, CommandsBetweenTextInOneStream) {
  const std::vector<Command> got = ParseAll("AB\x1bS110C\x1bK5\tD\x1bJEK1ABC\x1b\r");
  const std::vector<Command> expected = {
      Cmd(CommandKind::kText, 'A'),       Cmd(CommandKind::kText, 'B'),
      Cmd(CommandKind::kSpeed, 0, "110"), Cmd(CommandKind::kText, 'C'),
      Cmd(CommandKind::kSwitch, '5'),     Cmd(CommandKind::kTab),
      Cmd(CommandKind::kText, 'D'),       Cmd(CommandKind::kStore, 'E', "K1ABC"),
      Cmd(CommandKind::kText, '\r')};
  EXPECT_EQ(got, expected);
}

TEST(CommandParserTest, ShortSpeedEndsAtTheNextCommandOrTheGap) {
  EXPECT_EQ(ParseAll("\x1bS75\x1b?"),
            (std::vector<Command>{Cmd(CommandKind::kSpeed, 0, "75"), Cmd(CommandKind::kStatus)}));
  EXPECT_EQ(ParseAll("\x1bS75"), (std::vector<Command>{Cmd(CommandKind::kSpeed, 0, "75")}));
}

TEST(CommandParserTest, ParameterAfterTheGapIsNotPartOfTheCommand) {
  CommandParser parser;
  std::vector<Command> got = ParseAll(parser, "\x1bH");
  got = ParseAll(parser, "KAB", CommandParser::kParamGapUs * 2);
  // ESC "H" came to nothing; what followed is text.
  EXPECT_EQ(got, (std::vector<Command>{Cmd(CommandKind::kText, 'K'), Cmd(CommandKind::kText, 'A'),
                                       Cmd(CommandKind::kText, 'B')}));
}

TEST(CommandParserTest, EscCTakesACodeOnlyInAmtor) {
  // Outside AMTOR ESC "C" is the SELCAL switch at once; the letters are text.
  EXPECT_EQ(ParseAll("\x1b"
                     "CKABC"),
            (std::vector<Command>{Cmd(CommandKind::kSelcalToggle), Cmd(CommandKind::kText, 'K'),
                                  Cmd(CommandKind::kText, 'A'), Cmd(CommandKind::kText, 'B'),
                                  Cmd(CommandKind::kText, 'C')}));
  EXPECT_EQ(ParseAll("\x1b"
                     "CKABC",
                     true),
            (std::vector<Command>{Cmd(CommandKind::kSelFecCall, 0, "KABC")}));
  // Alone, it is the switch in AMTOR too, once the gap has passed.
  EXPECT_EQ(ParseAll("\x1b"
                     "C",
                     true),
            (std::vector<Command>{Cmd(CommandKind::kSelcalToggle)}));
  // A code ends at a non-letter, which is read afresh.
  EXPECT_EQ(ParseAll("\x1b"
                     "CKA\r",
                     true),
            (std::vector<Command>{Cmd(CommandKind::kSelFecCall, 0, "KA"),
                                  Cmd(CommandKind::kText, '\r')}));
}

TEST(CommandParserTest, UnknownCommandsAreDroppedWithTheirCharacters) {
  const std::vector<CommandCase> cases = {
      {"\x1bZZ9", {}},
      {"\x1bM9", {}},
      {"\x1bK2", {}},
      {"\x1bO3", {}},
      {"\x1bT7", {}},
      {"\x1bJQ12", {}},
      {"\x1bG012", {}},
      {"\x1b", {}},
      {"\x1b\x1b", {}},
      // longer than any stored text, up to its closing ESC
      {"\x1bJEABCDEFGHIJKLMNOPQRSTUVWXYZ\x1b", {}},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_TRUE(ParseAll(c.bytes).empty());
  }
  // The closing ESC of a dropped store is its own, not the start of another command.
  EXPECT_EQ(ParseAll("\x1bJEAAAAAAAAAAAAAAAAA\x1bX"),
            (std::vector<Command>{Cmd(CommandKind::kText, 'X')}));
  // Anything after the dropped command is read as usual.
  EXPECT_EQ(ParseAll("\x1bZQ \x1b?"),
            (std::vector<Command>{Cmd(CommandKind::kText, ' '), Cmd(CommandKind::kStatus)}));
}

TEST(CommandParserTest, DirectCommandsTypedInLowerCase) {
  EXPECT_EQ(ParseAll("\x1bm1"), (std::vector<Command>{Cmd(CommandKind::kMode, '1')}));
  EXPECT_EQ(ParseAll("\x1b"
                     "ab",
                     true),
            (std::vector<Command>{Cmd(CommandKind::kArqCall, 0, "B")}));
}

TEST(CommandParserTest, ControlBytesOtherThanTabCanCrLfAreIgnored) {
  EXPECT_EQ(ParseAll(std::string("\x07\x00\x7f\xff", 4)), std::vector<Command>{});
  // A control byte after ESC ends the command; the byte itself still counts.
  EXPECT_EQ(ParseAll("\x1b\x18"), (std::vector<Command>{Cmd(CommandKind::kCan)}));
}

TEST(CommandParserTest, DeadlineOnlyWhileACommandIsPending) {
  CommandParser parser;
  EXPECT_EQ(parser.DeadlineUs(), UINT64_MAX);
  parser.Feed(1000, 27);
  EXPECT_EQ(parser.DeadlineUs(), 1000 + CommandParser::kParamGapUs);
  EXPECT_EQ(parser.Expire(1000 + CommandParser::kParamGapUs).count, 0);
  EXPECT_EQ(parser.DeadlineUs(), UINT64_MAX);
}

}  // namespace
}  // namespace tono
