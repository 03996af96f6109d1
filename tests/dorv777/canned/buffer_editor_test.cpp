// The buffer editor in the type-ahead window, and playing a buffer.
#include "dorv777/canned/buffer_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "dorv777/canned/buffer_file.h"
#include "dorv777/station/directories.h"
#include "dorv777/traffic/type_ahead.h"
#include "tests/dorv777/canned/canned_test_support.h"
#include "tests/dorv777/core_test_support.h"
#include "tests/dorv777/program_under_test.h"

namespace {

// Bells() compares with this exactly, so tones of another pitch are not counted as refusals.
constexpr uint32_t kBell_hz = 896;

// Most tests here run the editor alone as the program's body through Open, then type and call
// Finish, which waits for the editor to return. The Ctrl-F6 test starts the whole program instead
// and uses neither, so done_ stays false there.
class BufferEditorTest : public ::testing::Test {
 protected:
  // Opens the editor on buffer n (1 = F4) with the buffer holding text.
  void Open(uint8_t n, const std::string& text = "") {
    dorv777_test::StartBody(pc_, [this, n, text] {
      // Needed before the editor runs, because leaving it with End writes DORV777.BFR.
      dorv::FindStartAndDataDirs();
      // The text is put straight into the buffer and no file is loaded, so a test's file and its
      // buffer can differ.
      dorv::MessageBuffer(n) = text;
      dorv::EditMessageBuffer(n);
      done_ = true;
    });
    pc_.RunMs(50);
  }
  void Finish() {
    ASSERT_TRUE(pc_.RunUntil([&] { return done_; }, 10'000'000));
  }
  int Bells() const {
    int bells = 0;
    for (const auto& t : pc_.tones()) bells += t.hz == kBell_hz;
    return bells;
  }
  harness::Pc pc_;
  bool done_ = false;
};

// Ctrl-F6 in the main loop: the editor over the type-ahead window.
TEST_F(BufferEditorTest, TwoLinesEndedWithEnterAreStoredWithCrLfAndSaved) {
  pc_.WriteFile("DORV777.CFG", coretest::CfgRecord().Call("K1ABC").Arq("KABC").bytes);
  dorv777_test::StartToMainLoop(pc_);
  // F4 is buffer 1, so F6 is buffer 3, the one checked below.
  pc_.CtrlF(6);
  pc_.RunMs(50);
  EXPECT_TRUE(pc_.ScreenContains("LOADING BUFFER F6"));
  pc_.Type("name hr is jo");
  pc_.Enter();
  pc_.Type("QTH BERLIN");
  pc_.Enter();
  pc_.RunMs(50);
  EXPECT_SCREEN_DUMP(pc_, "dumps/buffer_editor_two_lines.txt");
  pc_.End();
  pc_.RunMs(100);
  const std::string text = "name hr is jo\r\nQTH BERLIN\r\n";
  EXPECT_EQ(dorv::MessageBuffer(3).str(), text);
  const std::string file = pc_.ReadFile("DORV777.BFR");
  // Five records of 151 bytes, a length byte and 150 bytes of room each.
  ASSERT_EQ(file.size(), 755u);
  // Buffer 3 starts at 2 * 151 = 302. Its length byte is 27 (13 + 2 + 10 + 2), so 28 bytes are
  // compared.
  EXPECT_EQ(file.substr(302, 1 + text.size()), static_cast<char>(text.size()) + text);
  EXPECT_FALSE(pc_.ScreenContains("LOADING BUFFER")) << "the message goes";
  EXPECT_FALSE(pc_.ScreenContains("QTH BERLIN")) << "the window is put back";
  EXPECT_EQ(Bells(), 0);
}

// Enter needs two places, so 148 is the greatest length at which it still fits. The text is then
// full and the next key only rings the bell.
TEST_F(BufferEditorTest, ACrAt148CharactersTakesItsLfToMake150) {
  Open(1, std::string(148, 'A'));
  pc_.Enter();    // 148 + CR LF = 150
  pc_.Type("B");  // refused
  pc_.RunMs(200);
  EXPECT_EQ(Bells(), 1);
  pc_.End();
  Finish();
  EXPECT_EQ(dorv::MessageBuffer(1).str(), std::string(148, 'A') + "\r\n");
}

// Text keys stop at 149, one short of the room. B is taken at 148 and C is refused; Enter is
// refused too, as its two characters would make 151.
TEST_F(BufferEditorTest, At149CharactersNeitherATextKeyNorEnterIsTaken) {
  Open(2, std::string(148, 'A'));
  pc_.Type("BC");  // 149, then the bell
  pc_.Enter();     // the bell again
  pc_.End();
  Finish();
  EXPECT_EQ(dorv::MessageBuffer(2).str(), std::string(148, 'A') + "B");
  EXPECT_EQ(Bells(), 2);
}

// The refused Backspace leaves the CR LF whole. Within the new line it works as usual: XY loses
// its Y.
TEST_F(BufferEditorTest, BackspaceStopsAtALineEndAndDelStartsOver) {
  Open(2, "AB\r\n");
  pc_.Backspace();  // at column 1 after the line end: the bell
  pc_.RunMs(200);
  EXPECT_EQ(Bells(), 1);
  pc_.Type("XY");
  pc_.Backspace();
  pc_.RunMs(50);
  pc_.End();
  Finish();
  EXPECT_EQ(dorv::MessageBuffer(2).str(), "AB\r\nX");
}

// Del drops the whole text at once, on the screen and in what End stores.
TEST_F(BufferEditorTest, DelEmptiesTheText) {
  Open(2, "OLD TEXT");
  pc_.Del();
  pc_.Type("NEW");
  pc_.RunMs(50);
  EXPECT_FALSE(pc_.ScreenContains("OLD TEXT"));
  pc_.End();
  Finish();
  EXPECT_EQ(dorv::MessageBuffer(2).str(), "NEW");
}

TEST_F(BufferEditorTest, EscLeavesTheBufferAndTheFileAsTheyWere) {
  // A file of five empty buffers, while buffer 5 holds "73": if Esc saved anything, the file would
  // no longer be all zeros.
  pc_.WriteFile("DORV777.BFR", std::string(755, '\0'));
  Open(5, "73");
  EXPECT_TRUE(pc_.ScreenContains("73"));
  pc_.Type(" ES GL");
  pc_.Esc();
  Finish();
  EXPECT_EQ(dorv::MessageBuffer(5).str(), "73");
  EXPECT_EQ(pc_.ReadFile("DORV777.BFR"), std::string(755, '\0'));
}

// The buffer stores a line end as CR LF, and playing it adds a second LF at each one.
TEST(PlayMessageBufferTest, ALineEndGoesOutAsCrLfLf) {
  harness::Pc pc;
  linktest::RunScenario(pc, [] {
    cannedtest::SetStation(dorv::kBaudot);
    dorv::MessageBuffer(3) = "NAME JO\r\nQTH BERLIN\r\n";
    dorv::PlayMessageBuffer(3);
    cannedtest::DrainTypeAhead();
  });
  EXPECT_EQ(cannedtest::OnLine(pc), "NAME JO<CR><LF><LF>QTH BERLIN<CR><LF><LF>");
  EXPECT_FALSE(cannedtest::ErrorBeeped(pc));
}

TEST(PlayMessageBufferTest, OnlyTextOfADamagedBufferGoesOut) {
  harness::Pc pc;
  linktest::RunScenario(pc, [] {
    cannedtest::SetStation(dorv::kBaudot);
    // The 11 characters include ESC, TAB, 07 and FF, which are dropped singly: the W after ESC
    // still goes out. The literal is split before D because \xffD would be read as one hex escape.
    dorv::MessageBuffer(1) = std::string_view(
        "AB\x1bW\tC\x07\xff"
        "D\r\n",
        11);
    dorv::PlayMessageBuffer(1);
    cannedtest::DrainTypeAhead();
  });
  EXPECT_EQ(cannedtest::OnLine(pc), "ABWCD<CR><LF><LF>");
}

// The scenario does not drain the type-ahead, since nothing is expected to be sent.
TEST(PlayMessageBufferTest, AnEmptyBufferBeepsAndSendsNothing) {
  harness::Pc pc;
  linktest::RunScenario(pc, [] {
    cannedtest::SetStation(dorv::kBaudot);
    dorv::PlayMessageBuffer(4);
  });
  EXPECT_EQ(cannedtest::OnLine(pc), "");
  EXPECT_TRUE(cannedtest::ErrorBeeped(pc));
}

}  // namespace
