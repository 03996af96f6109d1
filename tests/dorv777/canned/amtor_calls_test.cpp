// The AMTOR calls with their code prompt, the FEC opening and the link-down message.
#include "dorv777/canned/amtor_calls.h"

#include <gtest/gtest.h>

#include <string>

#include "dorv777/dispatch.h"
#include "dorv777/link/serial_port.h"
#include "dorv777/station/contact.h"
#include "tests/dorv777/canned/canned_test_support.h"
#include "tests/dorv777/program_under_test.h"

namespace {

using cannedtest::OnLine;

// The fixture runs one call as the program's body while the test plays the operator. Start stops
// with the call at its prompt or in its wait, the test presses keys and reads row 25, and Finish
// lets time run until the call has returned.
class AmtorCallTest : public ::testing::Test {
 protected:
  // Runs call in the given mode with HisArqCode KXYZ, the port open as the program has it.
  void Start(uint8_t mode, void (*call)()) {
    // mode and call are captured by value because the body can go on running after Start has
    // returned.
    dorv777_test::StartBody(pc_, [this, mode, call] {
      linktest::StartLikeTheProgram();
      cannedtest::SetStation(mode);
      dorv::contact().HisArqCode = "KXYZ";
      // Drops whatever setting up the port and the station sent, so that OnLine shows the bytes of
      // the call alone.
      pc_.line().ClearSent();
      call();
      done_ = true;
    });
    pc_.RunMs(50);
  }
  // Until the call is done and its bytes are out on the line.
  void Finish() {
    // A failed ASSERT leaves this helper only; the test goes on to its own checks.
    ASSERT_TRUE(pc_.RunUntil([&] { return done_; }, 5'000'000));
    // The call can return with bytes still on their way out, so the line gets 200 ms more.
    pc_.RunMs(200);
  }
  // One byte per column, so offset 28 in the string is screen column 29.
  std::string Row25() const { return cannedtest::RowBytes(pc_, 25); }
  harness::Pc pc_;
  bool done_ = false;
};

// HisArqCode is offered in the prompt and Enter takes it as it stands. The mode switch goes out
// ahead of the call, and the code follows <ESC>A with no separator.
TEST_F(AmtorCallTest, ArqCallFromAmtorLSwitchesToAmtorFirst) {
  Start(dorv::kAmtorL, dorv::SendArqCall);
  EXPECT_EQ(Row25().substr(28, 22), " Enter ARQ Code: KXYZ ");
  pc_.Enter();
  Finish();
  EXPECT_EQ(OnLine(pc_), "<CAN><ESC>M4<ESC>AKXYZ");
  EXPECT_EQ(dorv::Settings().TonoMode, dorv::kAmtor);
  EXPECT_EQ(dorv::serial_port().OwnTextMark, dorv::kOwnTextBit) << "this side sends first";
}

// A code of the wrong length keeps the call open with the typed letters still in the field, so one
// more letter completes it. The letters are typed small and sent as capitals.
TEST_F(AmtorCallTest, AThreeLetterCodeBeepsAndIsAskedAgain) {
  Start(dorv::kAmtor, dorv::SendArqCall);
  // Clears the offered KXYZ, so that "abc" is the whole entry.
  pc_.Del();
  pc_.Type("abc");
  pc_.Enter();
  pc_.RunMs(300);
  EXPECT_TRUE(cannedtest::ErrorBeeped(pc_));
  EXPECT_FALSE(done_);
  EXPECT_NE(Row25().find("Enter ARQ Code: ABC"), std::string::npos) << Row25();
  pc_.Type("d");
  pc_.Enter();
  Finish();
  EXPECT_EQ(OnLine(pc_), "<ESC>AABCD");
  EXPECT_EQ(dorv::contact().HisArqCode.view(), "ABCD");
}

// The typed Q is dropped with the prompt: the contact keeps its old code.
TEST_F(AmtorCallTest, EscCancelsWithoutSending) {
  Start(dorv::kAmtor, dorv::SendArqCall);
  pc_.Type("Q");
  pc_.Esc();
  Finish();
  EXPECT_EQ(OnLine(pc_), "");
  EXPECT_EQ(dorv::contact().HisArqCode.view(), "KXYZ");
}

// No code at all is accepted, unlike one of three letters.
TEST_F(AmtorCallTest, AnEmptyCodeSendsTheBareCommand) {
  Start(dorv::kAmtor, dorv::SendArqCall);
  pc_.Del();
  pc_.Enter();
  Finish();
  EXPECT_EQ(OnLine(pc_), "<ESC>A");
}

// Both calls run in one body, so the second prompt follows straight on the first and shows the
// code kept from it. The mark is set beforehand so that the 0 at the end proves the call cleared
// it.
TEST_F(AmtorCallTest, SelFecCallKeepsItsCodeForTheNextCall) {
  Start(dorv::kAmtor, [] {
    dorv::serial_port().OwnTextMark = dorv::kOwnTextBit;
    dorv::SendSelFecCall();
    dorv::SendSelFecCall();
  });
  EXPECT_EQ(Row25().substr(27, 24), " Enter SELFEC Code:     ");
  pc_.Type("qrst");
  pc_.Enter();
  pc_.RunMs(50);
  EXPECT_EQ(Row25().substr(27, 24), " Enter SELFEC Code: QRST");
  pc_.Enter();
  Finish();
  EXPECT_EQ(OnLine(pc_), "<ESC>CQRST<ESC>CQRST");
  EXPECT_EQ(dorv::serial_port().OwnTextMark, 0);
}

// No key is pressed here: this call has no prompt, but it makes the same mode switch first.
TEST_F(AmtorCallTest, FecFromAmtorL) {
  Start(dorv::kAmtorL, dorv::SendFec);
  Finish();
  EXPECT_EQ(OnLine(pc_), "<CAN><ESC>M4<ESC>B");
}

// With the 50 ms from Start the second look comes at about 5550 ms, shortly before the message is
// due to go.
TEST_F(AmtorCallTest, TheFecOpeningShowsIdleForSixSeconds) {
  Start(dorv::kAmtor, dorv::SendFecIdle);
  EXPECT_EQ(OnLine(pc_), "<ESC>B");
  EXPECT_TRUE(pc_.ScreenContains("*** IDLE ***"));
  pc_.RunMs(5500);
  EXPECT_TRUE(pc_.ScreenContains("*** IDLE ***"));
  Finish();
  EXPECT_GE(pc_.now_ms(), 6000u);
  EXPECT_FALSE(pc_.ScreenContains("*** IDLE ***"));
}

// 12:05:09 local with UtcOffset 2 is 14:05:09 UTC.
TEST(LinkDownTest, SendsTheUtcTimeAndEndsTheOver) {
  harness::Options options;
  options.start_time = {1991, 1, 1, 2, 12, 5, 9, 0};
  harness::Pc pc(options);
  linktest::RunScenario(pc, [] {
    cannedtest::SetStation(dorv::kAmtor);
    dorv::Settings().UtcOffset = int16_t{2};
    dorv::contact().HisCall = "K9XYZ";
    dorv::SendLinkDown();
    cannedtest::DrainTypeAhead();
  });
  EXPECT_EQ(OnLine(pc), "<CR><LF>K9XYZ DE K1ABC SK  ... LINK DOWN AT 14:05:09 UTC ...<TAB>");
}

// The AMTOR keys reach their procedures, and only in their modes.
TEST(AmtorKeysTest, AltBAndAltF1ActInAmtorAndBeepElsewhere) {
  // Each key appears once in a mode that takes it and once in one that refuses it, where a beep
  // and an empty line are expected.
  struct {
    uint8_t mode;
    uint8_t key;
    const char* line;
    bool beeps;
  } cases[] = {
      {dorv::kAmtor, screen::kKeyAltB, "<ESC>B", false},
      {dorv::kBaudot, screen::kKeyAltB, "", true},
      {dorv::kAmtorL, screen::kKeyAltF1, "", true},
      {dorv::kAmtor, screen::kKeyAltF1,
       "<CR><LF> DE K1ABC SK  ... LINK DOWN AT 12:00:00 UTC ...<TAB>", false},
  };
  for (const auto& c : cases) {
    // A new PC for each case, so that bytes and beeps of one do not count in the next.
    harness::Pc pc;
    linktest::RunScenario(pc, [&c] {
      cannedtest::SetStation(c.mode);
      uint8_t code = c.key;
      dorv::DispatchCommand(code);
      cannedtest::DrainTypeAhead();
    });
    // int{} makes the stream print numbers; a uint8_t would come out as a character.
    EXPECT_EQ(OnLine(pc), c.line) << int{c.key} << " in mode " << int{c.mode};
    EXPECT_EQ(cannedtest::ErrorBeeped(pc), c.beeps) << int{c.key} << " in mode " << int{c.mode};
  }
}

}  // namespace
