// Mode changes, the kill, the change-over and the clearing of the receive side, as byte
// sequences on the line with their pauses, and the link state they leave behind.
#include "dorv777/control/mode_control.h"

#include <gtest/gtest.h>

#include "dorv777/link/serial_port.h"
#include "dorv777/link/tono_commands.h"
#include "dorv777/station/settings.h"
#include "dorv777/traffic/receive_window.h"
#include "dorv777/traffic/type_ahead.h"
#include "pc/machine/machine.h"
#include "pc/rt/console.h"
#include "tests/dorv777/link/link_test_support.h"

namespace {

using dorv::link;
using dorv::Settings;
using linktest::RunScenario;
using linktest::Scenario;
using linktest::Trace;

// One row of the mode change table: the mode left, the link state at that moment, the mode chosen,
// and the line traffic expected in the notation of linktest::Trace, where a number in brackets is
// a pause in milliseconds, rounded to 25.
struct ModeChangeCase {
  const char* name;
  uint8_t from;
  bool transmitting;  // the link in transmit state before the change
  uint8_t to;
  std::string trace;
};

class SelectModeTest : public ::testing::TestWithParam<ModeChangeCase> {};

// The link and settings objects outlive the run, so the state SelectMode leaves is read after the
// scenario has ended. Only the writes before the change have to happen inside it.
TEST_P(SelectModeTest, SendsTheSequenceOfTheChange) {
  const ModeChangeCase& c = GetParam();
  harness::Pc pc;
  // RunScenario resets all modules before it calls the lambda, so a setting made ahead of this
  // call would be lost.
  RunScenario(pc, [&c] {
    // With a code set, the change to AMTOR runs without the warning that the next test provokes.
    Settings().ArqCode = "KABC";
    Settings().TonoMode = c.from;
    // The sent bytes are not cleared afterwards, so the expected trace also covers this call.
    if (c.transmitting) dorv::SetReceiveState(false);
    dorv::SelectMode(c.to);
  });
  EXPECT_EQ(Trace(pc.line().sent()), c.trace);
  EXPECT_EQ(Settings().TonoMode, c.to);
  EXPECT_EQ(dorv::serial_port().OwnTextMark, 0);
  // AMTOR is the one target in the table that ends in transmit state with sending enabled. The
  // others end receiving with sending off, even when the change began while transmitting.
  const bool amtor = c.to == dorv::kAmtor;
  EXPECT_EQ(link().Receiving, !amtor);
  EXPECT_EQ(link().TxEnabled, amtor);
  EXPECT_TRUE(link().ClearTxWindowPending);
  // The mode byte is the index into kTonoModeNames, so the order of the names has to follow the
  // mode values.
  EXPECT_NE(pc.Row(16).find(dorv::kTonoModeNames[c.to]), std::string::npos) << pc.Row(16);
}

// A change begun while transmitting is a kill followed by a normal change. From Baudot to CW that
// is CAN TAB, a pause of 1000 ms, then CAN ESC K1 ESC M7; out of AMTOR the kill part is CAN ESC W.
// Choosing the current mode again still sends CAN and the mode command.
INSTANTIATE_TEST_SUITE_P(
    Changes, SelectModeTest,
    ::testing::Values(
        ModeChangeCase{"BaudotToAscii", dorv::kBaudot, false, dorv::kAscii, "<CAN><ESC>M1"},
        ModeChangeCase{"BaudotToAmtor", dorv::kBaudot, false, dorv::kAmtor,
                       "<CAN><ESC>O1 [125] <ESC>O2 [125] <ESC>K1<ESC>M4"},
        ModeChangeCase{"AmtorToAmtorL", dorv::kAmtor, true, dorv::kAmtorL,
                       "<CAN><ESC>W [1000] <CAN><ESC>M5"},
        ModeChangeCase{"AmtorToAuto", dorv::kAmtor, true, dorv::kAuto,
                       "<CAN><ESC>W [1000] <CAN><ESC>O1 [125] <ESC>O2 [125] <ESC>M0"},
        ModeChangeCase{"TransmittingBaudotToCw", dorv::kBaudot, true, dorv::kCw,
                       "<CAN><TAB> [1000] <CAN><ESC>K1<ESC>M7"},
        ModeChangeCase{"AsciiToBitInv", dorv::kAscii, false, dorv::kBitInv,
                       "<CAN><ESC>K1<ESC>M6 [1000] <ESC>G00000"},
        ModeChangeCase{"SameMode", dorv::kBaudot, false, dorv::kBaudot, "<CAN><ESC>M3"}),
    [](const auto& info) { return std::string(info.param.name); });

// This test starts the PC itself instead of using RunScenario, because it has to stop halfway,
// while the warning is on the screen.
TEST(SelectMode, AmtorWithoutArqCodeWarnsAfterTheModeCommand) {
  harness::Pc pc;
  Scenario() = [] { dorv::SelectMode(dorv::kAmtor); };
  pc.Start(linktest::ScenarioMain);
  ASSERT_TRUE(
      pc.RunUntil([&] { return pc.ScreenContains("WARNING - ARQ Code Not Set"); }, 2'000'000));
  // The mode command went into the UART before the warning came up.
  EXPECT_TRUE(pc.line().SentBytes().ends_with("\x1BK1\x1B"));
  // No key is pressed: the warning goes away by itself and the scenario ends within the ten
  // simulated seconds.
  ASSERT_TRUE(pc.RunToEnd(10'000'000));
  // The complete trace is the same as for a change with a code set, so the warning adds no byte
  // and no pause.
  EXPECT_EQ(Trace(pc.line().sent()), "<CAN><ESC>O1 [125] <ESC>O2 [125] <ESC>K1<ESC>M4");
  EXPECT_FALSE(pc.ScreenContains("WARNING"));
}

// Hiding the cursor pushes one entry on the screen module's cursor stack and showing it pops that
// entry. A second push between two receive-only modes would leave an entry behind after the return
// to ASCII.
TEST(SelectMode, HidesTheTypingCursorInReceiveOnlyModesAndBringsItBack) {
  harness::Pc pc;
  bool hidden_in_auto = false, shown_in_ascii = false;
  int pushes_in_auto = 0, pushes_in_bit_inv = 0, pushes_in_ascii = 0;
  RunScenario(pc, [&] {
    // Start-up may have pushed entries of its own, so the depths are taken relative to this value:
    // 1 in AUTO, 1 in BIT INV, 0 again in ASCII.
    const int base = screen::screen_state().CursorIndex;
    dorv::SelectMode(dorv::kAuto);
    hidden_in_auto = !link().TypingCursor && !pc.cursor_visible();
    pushes_in_auto = screen::screen_state().CursorIndex - base;
    dorv::SelectMode(dorv::kBitInv);  // stays hidden, no second push
    pushes_in_bit_inv = screen::screen_state().CursorIndex - base;
    dorv::SelectMode(dorv::kAscii);
    shown_in_ascii = link().TypingCursor && pc.cursor_visible();
    pushes_in_ascii = screen::screen_state().CursorIndex - base;
  });
  EXPECT_TRUE(hidden_in_auto);
  EXPECT_TRUE(shown_in_ascii);
  EXPECT_EQ(pushes_in_auto, 1);
  EXPECT_EQ(pushes_in_bit_inv, 1);
  EXPECT_EQ(pushes_in_ascii, 0);
}

// The scenario sets no mode, so kBaudot at the end is the start value left alone. A byte such as 7
// is neither stored nor answered with the CAN that opens a valid change.
TEST(SelectMode, ModeByteThatNamesNoModeIsNotSent) {
  harness::Pc pc;
  RunScenario(pc, [] { dorv::SelectMode(7); });
  EXPECT_TRUE(pc.line().sent().empty());
  EXPECT_EQ(Settings().TonoMode, dorv::kBaudot);
}

// receiving_after is false for AMTOR alone: the kill there leaves the link in transmit state with
// sending enabled.
struct KillCase {
  const char* name;
  uint8_t mode;
  std::string trace;
  bool receiving_after;
};

class KillTransmitterTest : public ::testing::TestWithParam<KillCase> {};

// The scenario first makes everything the kill has to undo: transmit state, the own-text mark and
// a waiting character. The expected traces hold no 'A', so that character is dropped and not sent.
TEST_P(KillTransmitterTest, ClearsAndStopsTheTransmitter) {
  const KillCase& c = GetParam();
  harness::Pc pc;
  uint64_t started_us = 0;
  RunScenario(pc, [&] {
    Settings().TonoMode = c.mode;
    dorv::SetReceiveState(false);
    dorv::serial_port().OwnTextMark = dorv::kOwnTextBit;
    dorv::PutTypeAhead('A');
    started_us = pc::machine().NowUs();
    dorv::KillTransmitter();
  });
  EXPECT_EQ(Trace(pc.line().sent()), c.trace);
  EXPECT_EQ(link().Receiving, c.receiving_after);
  EXPECT_EQ(link().TxEnabled, !c.receiving_after);
  EXPECT_EQ(dorv::serial_port().OwnTextMark, 0);
  // The whole room is free again; the 'A' put in before the kill no longer takes a place.
  EXPECT_EQ(dorv::TypeAheadFree(), 2998);
  // No byte follows the pause, so Trace cannot show it and the clock has to. The end time includes
  // the rest of the scenario, which is why only a lower bound is checked.
  EXPECT_GE(pc.now_us() - started_us, 1'000'000u) << "the 1 s pause";
}

// What follows the CAN depends on the mode: ESC W in AMTOR, TAB in Baudot and ASCII, nothing in
// CW.
INSTANTIATE_TEST_SUITE_P(Modes, KillTransmitterTest,
                         ::testing::Values(KillCase{"Amtor", dorv::kAmtor, "<CAN><ESC>W", false},
                                           KillCase{"Baudot", dorv::kBaudot, "<CAN><TAB>", true},
                                           KillCase{"Ascii", dorv::kAscii, "<CAN><TAB>", true},
                                           KillCase{"Cw", dorv::kCw, "<CAN>", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KillTransmitter, InReceiveOnlyModeOnlyBeeps) {
  harness::Pc pc;
  RunScenario(pc, [] {
    Settings().TonoMode = dorv::kAmtorL;
    dorv::KillTransmitter();
  });
  EXPECT_TRUE(pc.line().sent().empty());
  // An assertion and not an expectation, since the next two checks index the log.
  ASSERT_GE(pc.tones().size(), 2u);
  EXPECT_EQ(pc.tones()[0].hz, 1000);
  EXPECT_EQ(pc.tones()[1].hz, 500);
}

TEST(TogglePtt, SwitchesToTransmitAndBackQueuingTheEndOfOver) {
  harness::Pc pc;
  bool receiving_after_first = true, tx_after_first = false;
  RunScenario(pc, [&] {
    Settings().TonoMode = dorv::kBaudot;
    dorv::TogglePtt();
    receiving_after_first = link().Receiving;
    tx_after_first = link().TxEnabled;
    dorv::FeedTypeAhead("HI");  // a word still being typed
    dorv::TogglePtt();
  });
  EXPECT_FALSE(receiving_after_first);
  EXPECT_TRUE(tx_after_first);
  EXPECT_TRUE(link().Receiving);
  EXPECT_TRUE(link().TxEnabled) << "holds until the TAB is sent";
  const dorv::TypeAheadState& t = dorv::type_ahead();
  EXPECT_EQ(t.TaWriteIndex, 4);
  EXPECT_EQ(t.TaCommitIndex, 4) << "everything released";
  EXPECT_EQ(t.TypeAheadBuffer[3], '\t');
}

// The same steps as in Baudot, but the write index stops at 3, just behind "HI".
TEST(TogglePtt, CwQueuesNoTab) {
  harness::Pc pc;
  RunScenario(pc, [] {
    Settings().TonoMode = dorv::kCw;
    dorv::TogglePtt();
    dorv::FeedTypeAhead("HI");
    dorv::TogglePtt();
  });
  EXPECT_TRUE(link().Receiving);
  const dorv::TypeAheadState& t = dorv::type_ahead();
  EXPECT_EQ(t.TaWriteIndex, 3);
  EXPECT_EQ(t.TaCommitIndex, 3);
}

struct AmtorPttCase {
  const char* name;
  bool word_mode;
  int typed;
  std::string queued;  // what follows the typed text
};

class AmtorPttTest : public ::testing::TestWithParam<AmtorPttCase> {};

// In AMTOR the second half of the toggle only queues text ending in "+?"; the link stays in
// transmit state, unlike in Baudot and CW, where it goes back to receive at once.
TEST_P(AmtorPttTest, QueuesTheChangeOver) {
  const AmtorPttCase& c = GetParam();
  harness::Pc pc;
  RunScenario(pc, [&c] {
    Settings().ArqCode = "KABC";
    Settings().WordMode = c.word_mode;
    Settings().TonoMode = dorv::kAmtor;
    dorv::SetReceiveState(false);
    link().TxEnabled = false;  // keep the text in the buffer to look at it
    dorv::FeedTypeAhead(std::string(static_cast<std::size_t>(c.typed), 'X'));
    dorv::TogglePtt();
  });
  const dorv::TypeAheadState& t = dorv::type_ahead();
  // Index 0 of the buffer is not used, so the text starts at 1 and is TaWriteIndex - 1 characters
  // long.
  const std::string buffer(t.TypeAheadBuffer.data() + 1, t.TaWriteIndex - 1);
  EXPECT_EQ(buffer, std::string(static_cast<std::size_t>(c.typed), 'X') + c.queued);
  EXPECT_EQ(t.TaCommitIndex, t.TaWriteIndex);
  EXPECT_FALSE(link().Receiving);
}

// In character mode the limit lies between 72 and 73 typed characters. After 72, " GA+?" still
// goes on the same line and ends at 77; from 73 on, CR LF takes the place of the space.
INSTANTIATE_TEST_SUITE_P(
    Columns, AmtorPttTest,
    ::testing::Values(AmtorPttCase{"CharacterModeAt74", false, 74, "\r\nGA+?"},
                      // At 73 the wrap would split "+?" across the line end.
                      AmtorPttCase{"CharacterModeAt73", false, 73, "\r\nGA+?"},
                      AmtorPttCase{"CharacterModeAt72", false, 72, " GA+?"},
                      AmtorPttCase{"CharacterModeAt70", false, 70, " GA+?"},
                      // Word mode: the line wraps and takes "GA" along to the next line.
                      AmtorPttCase{"WordModeAt74", true, 74, " \r\nGA+?"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClearRxBuffer, EmptiesTheRingAndTheWindow) {
  harness::Pc pc;
  std::string row14_before, screen_after;
  bool available_after = true, rts_after = false;
  RunScenario(pc, [&] {
    dorv::Settings().TonoMode = dorv::kAmtor;
    dorv::serial_port().OwnTextMark = dorv::kOwnTextBit;
    // At 1200 bit/s these 14 bytes need about 117 ms, so the delay of 200 ms covers them.
    pc.line().Inject("RECEIVED TEXT\n");
    pc::rt::Delay(200);
    while (dorv::RxAvailable()) dorv::ShowReceivedChar();
    pc.line().Inject("MORE");  // still in the ring
    pc::rt::Delay(100);
    row14_before = pc.Row(14);
    dorv::ClearRxBuffer();
    available_after = dorv::RxAvailable();
    rts_after = pc.line().rts();
  });
  EXPECT_NE(row14_before.find("RECEIVED TEXT"), std::string::npos) << row14_before;
  // Columns 2 to 79 of each row have to be blank; the first and last column are left out.
  for (int row = 2; row <= 15; ++row) EXPECT_EQ(pc.Row(row).substr(1, 78), std::string(78, ' '));
  EXPECT_FALSE(available_after);
  // RTS has to be on after the clearing, or the unit would be held off from sending more.
  EXPECT_TRUE(rts_after);
  EXPECT_EQ(dorv::serial_port().OwnTextMark, 0);
  EXPECT_EQ(dorv::receive_window().RxCursorX, 1);
  EXPECT_EQ(dorv::receive_window().RxCursorY, 14);
}

}  // namespace
