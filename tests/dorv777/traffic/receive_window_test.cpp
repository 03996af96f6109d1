// The receive pump's window, and the call capture and selective-call codes.
#include "dorv777/traffic/receive_window.h"

#include <gtest/gtest.h>

#include "dorv777/link/serial_port.h"
#include "dorv777/link/tono_commands.h"
#include "dorv777/station/contact.h"
#include "dorv777/station/menu_state.h"
#include "dorv777/station/settings.h"
#include "dorv777/status/status_line.h"
#include "tests/dorv777/link/link_test_support.h"

namespace {

using dorv::contact;
using dorv::receive_window;
using dorv::Settings;

// The program's start on the test's own machine: port open, screen up.
class ReceiveTest : public ::testing::Test {
 protected:
  // Runs before every test, after pc_ has been built, so each one starts with a fresh machine.
  void SetUp() override { linktest::StartLikeTheProgram(); }
  void ReceiveAndShow(std::string_view bytes) {
    pc_.line().Inject(bytes);
    // Machine time grows with the number of bytes, with four bytes' worth to spare. The loop below
    // stops as soon as the ring is empty, so text still on the line at that point would be missed.
    pc_.Run((bytes.size() + 4) * 8'334);
    while (dorv::RxAvailable()) dorv::ShowReceivedChar();
  }
  // Feeds the matcher directly, without the serial line or the window, so the capture rules are
  // tested alone.
  void Capture(std::string_view text) {
    for (const char c : text) dorv::CaptureCallSign(c);
  }
  // Screen columns 2-79 of a row: the receive window's width.
  std::string WindowRow(int row) const { return pc_.Row(row).substr(1, 78); }
  harness::Pc pc_;
};

TEST_F(ReceiveTest, LongLineShowsAsTwoFullLinesAndTheRest) {
  std::string text;
  // 200 characters make 78 + 78 + 44, so the last row holds 44 letters and 34 blanks, and the
  // cursor waits at column 45.
  for (int i = 0; i < 200; ++i) text += static_cast<char>('A' + i % 26);
  ReceiveAndShow(text);
  EXPECT_EQ(WindowRow(13), text.substr(0, 78));
  EXPECT_EQ(WindowRow(14), text.substr(78, 78));
  // Screen row 15 is window row 14, the bottom one, which is why RxCursorY is 14 below.
  EXPECT_EQ(WindowRow(15), text.substr(156) + std::string(34, ' '));
  EXPECT_EQ(receive_window().RxCursorX, 45);
  EXPECT_EQ(receive_window().RxCursorY, 14);
}

TEST_F(ReceiveTest, OwnTextIsShownInTheTransmitColour) {
  Settings().TonoMode = dorv::kAmtor;
  // In AMTOR "+?" hands the link over, so what follows counts as the station's own text and starts
  // on a new line.
  ReceiveAndShow("ab+?cd");
  EXPECT_EQ(WindowRow(14).substr(0, 4), "ab+?");
  EXPECT_EQ(WindowRow(15).substr(0, 2), "cd");
  // Attr counts rows from 0: row 13 here is the row WindowRow calls 14, and 14 is the one it calls
  // 15.
  EXPECT_EQ(pc_.Attr(1, 13), 0x07);  // RxTextForeground on OverallBackground
  EXPECT_EQ(pc_.Attr(1, 14), 0x0F);  // TxTextForeground
}

TEST_F(ReceiveTest, LeavesTheTypingCursorWhereItWas) {
  // Typing a character puts the cursor in the type-ahead window, away from where received text is
  // drawn.
  dorv::PutTypeAhead('A');
  const int col = pc_.cursor_col0(), row = pc_.cursor_row0();
  const uint8_t index = screen::screen_state().WindowIndex;
  ReceiveAndShow("HELLO\nTHERE");
  EXPECT_EQ(pc_.cursor_col0(), col);
  EXPECT_EQ(pc_.cursor_row0(), row);
  EXPECT_EQ(screen::screen_state().WindowIndex, index);
  // Confirms that text was really drawn; otherwise an idle pump would pass the cursor checks too.
  EXPECT_EQ(WindowRow(15).substr(0, 6), "THERE ");
}

TEST_F(ReceiveTest, ACharacterWhileTheReplyWaitListensIsNoted) {
  ReceiveAndShow("x");
  // Outside the listening state a character must not change ReplyState; only listening turns into
  // heard.
  EXPECT_EQ(receive_window().ReplyState, dorv::kReplyIdle);
  receive_window().ReplyState = dorv::kReplyListening;
  ReceiveAndShow("y");
  EXPECT_EQ(receive_window().ReplyState, dorv::kReplyHeard);
}

struct CaptureCase {
  const char* name;
  std::string text;
  std::string his_call;
  std::string his_arq_code;
};

class CallCaptureTest : public ReceiveTest, public ::testing::WithParamInterface<CaptureCase> {};

TEST_P(CallCaptureTest, TakesTheCallAfterDe) {
  // Set so that the OwnCallEchoed case has a call to refuse: the matcher skips the station's own
  // call after DE.
  Settings().StationCall = "W1AW";
  Capture(GetParam().text);
  EXPECT_EQ(contact().HisCall.view(), GetParam().his_call);
  EXPECT_EQ(contact().HisArqCode.view(), GetParam().his_arq_code);
}

// A call is taken only once a character that cannot belong to it arrives, so NotYetEnded yields
// nothing. It needs a digit and at most twelve characters. K1ABC/MM is stored whole, but its code
// KABC comes from the part before the slash.
INSTANTIATE_TEST_SUITE_P(
    Texts, CallCaptureTest,
    ::testing::Values(
        CaptureCase{"CqCall", "CQ CQ DE K1ABC K1ABC K", "K1ABC", "KABC"},
        CaptureCase{"TooShort", "QRZ DE 123 ", "", ""},
        CaptureCase{"NoDigit", "CQ DE TEST K", "", ""},
        CaptureCase{"DeAtLineEnd", "CQ CQ DE\nK9XYZ K", "K9XYZ", "KXYZ"},
        CaptureCase{"TwoSpacesAfterDe", "CQ DE  K9XYZ K", "K9XYZ", "KXYZ"},
        CaptureCase{"NoSpaceAfterDe", "CQ DEK9XYZ K", "", ""},
        CaptureCase{"NoSpaceBeforeDe", "CQXDE K9XYZ K", "", ""},
        CaptureCase{"TwoSpacesBeforeDe", "CQ  DE K9XYZ K", "K9XYZ", "KXYZ"},
        CaptureCase{"PortableSuffix", "CQ DE K1ABC/MM K", "K1ABC/MM", "KABC"},
        CaptureCase{"LowerCase", "cq de k1abc k", "K1ABC", "KABC"},
        CaptureCase{"EndedByPunctuation", "QRZ? DE G3XYZ? ", "G3XYZ", "GXYZ"},
        CaptureCase{"NotYetEnded", "CQ DE K1ABC", "", ""},
        CaptureCase{"OwnCallEchoed", "CQ CQ DE W1AW W1AW K", "", ""},
        CaptureCase{"TwelveCharacters", "CQ DE AB1CDEFGHIJK K", "AB1CDEFGHIJK", "AIJK"},
        CaptureCase{"ThirteenCharacters", "CQ DE AB1CDEFGHIJKL K", "", ""},
        CaptureCase{"SecondCallAfterFailedFirst", " DE TEST DE K2XY ", "K2XY", "KKXY"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReceiveTest, CaptureHappensOncePerContact) {
  Capture("CQ DE K1ABC K");
  // A call already in HisCall blocks further capture, so K9XYZ is ignored until the field is
  // cleared.
  Capture("CQ DE K9XYZ K");
  EXPECT_EQ(contact().HisCall.view(), "K1ABC");
  contact().HisCall.Clear();
  Capture("CQ DE K9XYZ K");
  EXPECT_EQ(contact().HisCall.view(), "K9XYZ");
}

TEST_F(ReceiveTest, SwitchingCaptureOffForgetsAPartialMatch) {
  Capture("CQ DE K1A");
  Settings().AutoCall = false;
  // This character passes through while capture is off and must drop the partial K1A. If it were
  // merely skipped, "BC " would complete K1ABC.
  Capture("X");
  Settings().AutoCall = true;
  Capture("BC K");
  EXPECT_TRUE(contact().HisCall.empty());
  EXPECT_EQ(receive_window().CallMatchProgress, 1);
}

TEST_F(ReceiveTest, CapturedCallIsShownUnlessTheMenuBarIsOpen) {
  // False means the menu bar is open; row 16 must then stay as it is.
  dorv::menu_state().MenuBarDone = false;
  const std::string before = pc_.Row(16);
  Capture("DE K1ABC ");
  EXPECT_EQ(pc_.Row(16), before);
  // A call already held would block the second capture, so the field is emptied first.
  contact().HisCall.Clear();
  dorv::menu_state().MenuBarDone = true;
  Capture("DE K1ABC ");
  EXPECT_NE(pc_.Row(16).find("K1ABC"), std::string::npos) << pc_.Row(16);
}

TEST_F(ReceiveTest, ToggleAutoCallRedrawsTheEmptyHisCallField) {
  // AutoCall starts on, so the first toggle turns it off and the (a) mark must disappear from the
  // label.
  dorv::ToggleAutoCall();
  EXPECT_FALSE(Settings().AutoCall);
  EXPECT_NE(pc_.Row(16).find("His Call    "), std::string::npos) << pc_.Row(16);
  dorv::ToggleAutoCall();
  EXPECT_TRUE(Settings().AutoCall);
  EXPECT_NE(pc_.Row(16).find("His Call(a)"), std::string::npos) << pc_.Row(16);
}

struct SelcalCase {
  std::string call;
  std::string code;
};

// DeriveSelcal works on strings alone, so this fixture needs no simulated PC.
class DeriveSelcalTest : public ::testing::TestWithParam<SelcalCase> {};

TEST_P(DeriveSelcalTest, FirstLetterAndLastThreeLetters) {
  EXPECT_EQ(dorv::DeriveSelcal(GetParam().call), GetParam().code);
}

// Digits are dropped: K1ABC leaves KABC, whose first letter K plus last three ABC give KABC. With
// fewer than three letters the tail is filled in front with the first one: K1A leaves KA, so the
// tail is KKA and the code KKKA. No letters at all give an empty code.
INSTANTIATE_TEST_SUITE_P(Calls, DeriveSelcalTest,
                         ::testing::Values(SelcalCase{"K1ABC", "KABC"}, SelcalCase{"K9XK", "KKXK"},
                                           SelcalCase{"G3ABC/P", "GABC"}, SelcalCase{"K1A", "KKKA"},
                                           SelcalCase{"4X4", "XXXX"}, SelcalCase{"1234", ""},
                                           SelcalCase{"", ""}, SelcalCase{"VE3/K9XYZ", "KXYZ"},
                                           SelcalCase{"K1ABC/MM", "KABC"}, SelcalCase{"/", ""},
                                           SelcalCase{"DL1ABCDE", "DCDE"}));

struct TrimCase {
  std::string call;
  std::string trimmed;
};

class TrimPortableCallTest : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimPortableCallTest, KeepsTheLongerSide) {
  EXPECT_EQ(dorv::TrimPortableCall(GetParam().call), GetParam().trimmed);
}

// The split is at the first slash: A/B/C becomes A and B/C, and the longer B/C wins. On equal
// lengths the right side is kept, so AB/CD gives CD. A slash at either end leaves one side empty.
INSTANTIATE_TEST_SUITE_P(Calls, TrimPortableCallTest,
                         ::testing::Values(TrimCase{"K9XYZ/4", "K9XYZ"},
                                           TrimCase{"VE3/K9XYZ", "K9XYZ"}, TrimCase{"AB/CD", "CD"},
                                           TrimCase{"K1ABC", "K1ABC"}, TrimCase{"A/B/C", "B/C"},
                                           TrimCase{"K1ABC/", "K1ABC"},
                                           TrimCase{"/K1ABC", "K1ABC"}));

TEST(RingStepping, WrapsAtBothEnds) {
  // Positions run from 0 to 32767, so stepping past either end lands on the other.
  EXPECT_EQ(dorv::RingNext(32767), 0);
  EXPECT_EQ(dorv::RingNext(5), 6);
  EXPECT_EQ(dorv::RingPrev(0), 32767);
  EXPECT_EQ(dorv::RingPrev(6), 5);
  // A stored byte carries the own-text mark in a bit of its own, and RingChar must strip it to
  // give back the plain character.
  dorv::RxRing[7] = static_cast<uint8_t>('A' | dorv::kOwnTextBit);
  EXPECT_EQ(dorv::RingChar(7), 'A');
  // This test has no fixture and has written to the shared ring, so it resets the port itself
  // before other tests run.
  dorv::ResetSerialPort();
}

}  // namespace
