// The line editor and the Yes/No question on row 25.
#include "dorv777/ui/prompts.h"

#include <gtest/gtest.h>

#include <string>

#include "dorv777/station/config_block_data.h"
#include "dorv777/station/message_line.h"
#include "pc/rt/console.h"
#include "tests/dorv777/program_under_test.h"
#include "tests/dorv777/station/bottom_row.h"

namespace {

using harness::key::Char;

// The top bit of a text attribute, above the three bits of the background colour.
constexpr uint8_t kBlink = 0x80;

class PromptsTest : public ::testing::Test {
 protected:
  harness::Pc pc_;
};

// Filled in by the program under test and read by the tests. While done is false the editor is
// still waiting for keys, and text and chosen are not yet final.
struct EditResult {
  pc::rt::PString<16> text;
  bool chosen = false;
  bool done = false;
};
// Kept outside StartEditor because the body goes on running, and writing here, after that function
// has returned.
EditResult edit;

// The SELCAL On code field's shape: 16 characters at column 43 of row 25.
void StartEditor(harness::Pc& pc, std::string_view initial) {
  edit = {};
  edit.text = initial;
  dorv777_test::StartBody(pc, [] {
    // The window covers rows 24 and 25, and GotoXY counts within it, so its row 2 is row 25 of the
    // screen.
    screen::PushWindow(1, 24, 80, 25);
    pc::rt::GotoXY(43, 2);
    dorv::EditLine(edit.text, 16, edit.chosen);
    edit.done = true;
  });
}

std::string Field(harness::Pc& pc) {
  // Takes in two cells more than the field's 16, so text running past its end would show up.
  return pc.Row(25).substr(42, 18);
}

// Only typed letters are made capitals; the text the field opens with stays as it is. A full field
// does not end the entry, which still needs Enter.
TEST_F(PromptsTest, EditLineUpperCasesAndStopsAtTheMaximumLength) {
  StartEditor(pc_, "ab");
  EXPECT_EQ(Field(pc_), "ab                ") << "the old text is shown as it is";
  EXPECT_TRUE(pc_.cursor_visible());
  pc_.Type("cdefghijklmnopqrs");  // 17 more: only 14 fit
  pc_.RunMs(50);
  EXPECT_EQ(Field(pc_), "abCDEFGHIJKLMNOP  ");
  EXPECT_FALSE(edit.done);
  pc_.Enter();
  pc_.RunMs(50);
  ASSERT_TRUE(edit.done);
  EXPECT_TRUE(edit.chosen);
  EXPECT_EQ(edit.text.view(), "abCDEFGHIJKLMNOP");
  EXPECT_TRUE(pc_.tones().empty()) << "the extra characters are ignored silently";
}

// Backspace takes one character and Del the whole field: k1 less the 1, then x2, gives KX2, and
// Del leaves nothing.
TEST_F(PromptsTest, EditLineBackspaceAndDelEraseFromTheEnd) {
  StartEditor(pc_, "");
  pc_.Backspace();  // on an empty field: nothing
  pc_.Type("k1");
  pc_.Backspace();
  pc_.Type("x2");
  pc_.RunMs(50);
  EXPECT_EQ(Field(pc_), "KX2               ");
  pc_.Del();
  pc_.RunMs(50);
  EXPECT_EQ(Field(pc_), "                  ");
  pc_.Type("z");
  pc_.Key(harness::key::F(5));  // ignored without a beep
  pc_.Enter();
  pc_.RunMs(50);
  ASSERT_TRUE(edit.done);
  EXPECT_EQ(edit.text.view(), "Z");
  EXPECT_TRUE(pc_.tones().empty());
}

// Erasing and typing change only what is on the screen until the entry is accepted, so Esc needs
// no undoing in the caller's text.
TEST_F(PromptsTest, EditLineEscKeepsTheOldValue) {
  StartEditor(pc_, "OLD");
  pc_.Del();
  pc_.Type("new");
  pc_.Esc();
  pc_.RunMs(50);
  ASSERT_TRUE(edit.done);
  EXPECT_FALSE(edit.chosen);
  EXPECT_EQ(edit.text.view(), "OLD");
  EXPECT_EQ(screen::screen_state().CursorIndex, 2) << "the normal cursor was popped";
}

// A left click, pressed and let go, accepts the text just as Enter does.
TEST_F(PromptsTest, EditLineTakesMouseClicks) {
  StartEditor(pc_, "");
  pc_.Type("a");
  pc_.RunMs(20);
  pc_.MouseButtons(1);
  pc_.RunMs(20);
  pc_.MouseButtons(0);
  pc_.RunMs(20);
  ASSERT_TRUE(edit.done);
  EXPECT_TRUE(edit.chosen);
  EXPECT_EQ(edit.text.view(), "A");
}

TEST_F(PromptsTest, EditLineNeverGrowsPastTheRoomOfTheText) {
  // Room for four characters, though the call allows ten: the smaller limit wins, so of cdefg only
  // C and D are added to AB. Both variables are static because the body runs after the line that
  // starts it.
  static pc::rt::PString<4> small("AB");
  static bool chosen = false;
  dorv777_test::StartBody(pc_, [] { dorv::EditLine(small, 10, chosen); });
  pc_.Type("cdefg");
  pc_.Enter();
  pc_.RunMs(50);
  ASSERT_TRUE(pc_.finished());
  EXPECT_EQ(small.view(), "ABCD");
}

// --- AskYesNo

char answer = 0;
bool asked = false;

// Starts the question in the program and returns while it is still open. The answer may be read
// only once asked is true.
void StartQuestion(harness::Pc& pc, bool default_yes, bool allow_f2 = false) {
  answer = 0;
  asked = false;
  dorv777_test::StartBody(pc, [default_yes, allow_f2] {
    // Fills row 25 with a known pattern, so a test can tell whether the question put the row back.
    bottom_row::DrawMarked();
    answer = dorv::AskYesNo(default_yes, allow_f2, "Save Set Up");
    asked = true;
  });
}

TEST_F(PromptsTest, QuestionShowsTheDefaultMarkedAndLeftEnterAnswersYes) {
  StartQuestion(pc_, false);
  // Column 36 - 11 div 2 = 31: a blank, the question and " (Y/N)? ".
  EXPECT_EQ(pc_.ScreenBytes().substr(24 * 80 + 30, 20), " Save Set Up (Y/N)? ");
  const config::ConfigSettings& cfg = dorv::ConfigBlock.Settings;
  const uint8_t prompt = static_cast<uint8_t>(cfg.SubMenuBackground << 4 | cfg.MenuForeground);
  const uint8_t highlight =
      static_cast<uint8_t>(kBlink | cfg.MainMenuBackground << 4 | cfg.MessageForeground);
  // The question starts at column 32 and ends at 42, followed by a blank and the bracket, so Y is
  // at column 45, or 44 from 0. The slash and N follow it.
  const int y0 = 31 + 11 + 3 - 1;  // 0-based column of the Y
  EXPECT_EQ(pc_.Attr(y0, 24), prompt);
  EXPECT_EQ(pc_.Attr(y0 + 2, 24), highlight) << "No is the default";

  // Left moves the mark from N to Y. The slash between them keeps the prompt's colour.
  pc_.Left();
  pc_.RunMs(20);
  EXPECT_EQ(pc_.Attr(y0, 24), highlight);
  EXPECT_EQ(pc_.Attr(y0 + 1, 24), prompt);
  EXPECT_EQ(pc_.Attr(y0 + 2, 24), prompt);
  EXPECT_FALSE(asked) << "moving the mark does not answer";
  pc_.Enter();
  pc_.RunMs(20);
  ASSERT_TRUE(asked);
  EXPECT_EQ(answer, 'Y');
  EXPECT_EQ(pc_.ScreenBytes().substr(24 * 80, 80), "<" + std::string(77, '\xCD') + "> ")
      << "row 25 is put back";
}

// Each case gets a machine of its own, since a question is over after one answer. Esc gives 27
// wherever the mark stands, and Up and Down neither move it nor beep.
TEST(AskYesNoTest, AnswersAtOnceOrWithEsc) {
  struct Case {
    bool default_yes;
    std::vector<uint16_t> keys;
    char answer;
  };
  const std::vector<Case> cases = {
      {true, {Char('n')}, 'N'},
      {false, {Char('y')}, 'Y'},
      {true, {harness::key::kEnter}, 'Y'},
      {true, {harness::key::kRight, harness::key::kEnter}, 'N'},
      {false, {harness::key::kLeft, harness::key::kEsc}, 27},
      {true, {harness::key::kUp, harness::key::kDown, harness::key::kEnter}, 'Y'},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    harness::Pc pc;
    StartQuestion(pc, cases[i].default_yes);
    // All keys are queued before the program runs on, so the question must take them one after
    // another.
    for (uint16_t k : cases[i].keys) pc.Key(k);
    pc.RunMs(20);
    ASSERT_TRUE(asked) << "case " << i;
    EXPECT_EQ(answer, cases[i].answer) << "case " << i;
    EXPECT_TRUE(pc.tones().empty()) << "case " << i;
  }
}

// One error beep leaves three entries in tones(). The count is still three at the end, so F2 and
// Enter made no sound.
TEST_F(PromptsTest, QuestionBeepsAtOtherKeysAndKeepsAsking) {
  StartQuestion(pc_, false);
  pc_.Type("x");
  pc_.RunMs(500);
  EXPECT_FALSE(asked);
  ASSERT_FALSE(pc_.tones().empty());
  EXPECT_EQ(pc_.tones().front().hz, 1000u);
  pc_.Key(harness::key::F(2));  // F2 not allowed here: nothing at all
  pc_.Enter();
  pc_.RunMs(20);
  ASSERT_TRUE(asked);
  EXPECT_EQ(answer, 'N');
  EXPECT_EQ(pc_.tones().size(), 3u) << "only the one error beep";
}

}  // namespace
