// The TONO port driver against a scripted line: what the receive interrupt keeps,
// how lines are broken and own text marked, the ring's overflow, the IRQ wiring of each
// port, and sending.
#include "dorv777/link/serial_port.h"

#include <gtest/gtest.h>

#include "dorv777/link/tono_commands.h"
#include "dorv777/station/settings.h"
#include "pc/board/devices.h"
#include "pc/hw/uart.h"
#include "pc/machine/machine.h"
#include "tests/dorv777/link/link_test_support.h"

namespace {

using linktest::DrainRing;
using linktest::Own;

// Puts bytes on a simulated serial line, lets virtual time pass so that the receive interrupt can
// store them, and compares what DrainRing then takes out of the ring. The shared fixture starts
// the port before each of its tests; tests of the opening itself reset the modules and open the
// port again, while the IRQ wiring and missing-port tests build machines of their own. Injected
// bytes need run time to arrive, so a check made before Run would see nothing. The constant is one
// ten-bit character at 1200 bit/s: 10 / 1200 s = 8333.3 us, rounded up.
constexpr uint64_t kCharTime1200_us = 8'334;

// Enough time for n characters at 1200 bit/s, with room to spare.
uint64_t TimeFor(std::size_t n) {
  // The four spare characters also cover bytes queued just before the call: TimeFor(1) is 5 x 8334
  // = 41670 us, enough for two faulty bytes and the good one after them.
  return (n + 4) * kCharTime1200_us;
}

class SerialPortTest : public ::testing::Test {
 protected:
  void SetUp() override { linktest::StartLikeTheProgram(); }
  void Receive(std::string_view bytes) {
    pc_.line().Inject(bytes);
    pc_.Run(TimeFor(bytes.size()));
  }
  // gtest builds a new fixture for each test, so no line or port state of this machine carries
  // over, and the machine exists before SetUp starts the port on it.
  harness::Pc pc_;
};

struct FilterCase {
  const char* name;
  std::string received;
  std::string stored;
};

class RxFilterTest : public SerialPortTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(RxFilterTest, KeepsOnlyLineFeedsAndPrintables) {
  Receive(GetParam().received);
  EXPECT_EQ(DrainRing(), GetParam().stored);
}

// A hex escape swallows every hex digit after it, so the B has to stand in a literal of its own.
// The Nul case passes a length because the string would otherwise end at the zero byte. Edges
// holds the lowest and highest bytes kept, 0x20 and 0x7E.
INSTANTIATE_TEST_SUITE_P(Bytes, RxFilterTest,
                         ::testing::Values(FilterCase{"CarriageReturn", "AB\r\nC", "AB\nC"},
                                           FilterCase{"Bel", "A\aB", "AB"},
                                           FilterCase{"Tab", "A\tB", "AB"},
                                           FilterCase{"Nul", std::string("A\0B", 3), "AB"},
                                           FilterCase{"Del",
                                                      "A\x7F"
                                                      "B",
                                                      "AB"},
                                           FilterCase{"High",
                                                      "A\x80\xC1\xFF"
                                                      "B",
                                                      "AB"},
                                           FilterCase{"Edges", " ~", " ~"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SerialPortTest, LineErrorsDropTheByte) {
  // Both faulty bytes are printable, so only their error flags can keep them out of the ring.
  pc_.line().InjectError('X', /*parity_error=*/true, /*framing_error=*/false);
  pc_.line().InjectError('Y', /*parity_error=*/false, /*framing_error=*/true);
  Receive("Z");
  EXPECT_EQ(DrainRing(), "Z");
}

TEST_F(SerialPortTest, LongLinesAreBrokenAfter78WithPlainLineFeeds) {
  // Own text, so that a line feed carrying the mark would show.
  dorv::serial_port().OwnTextMark = dorv::kOwnTextBit;
  std::string text;
  // 200 characters make two full lines and a rest: 78 + 78 + 44.
  for (int i = 0; i < 200; ++i) text += static_cast<char>('A' + i % 26);
  Receive(text);
  const std::string expected =
      Own(text.substr(0, 78)) + "\n" + Own(text.substr(78, 78)) + "\n" + Own(text.substr(156));
  EXPECT_EQ(DrainRing(), expected);
}

TEST_F(SerialPortTest, ReceivedLineFeedRestartsTheCount) {
  // The 50 characters before the line feed must not count towards the next line. If they did, the
  // break would fall after 28 of the b's instead of after 78.
  const std::string first(50, 'a'), second(78, 'b');
  Receive(first + "\n" + second + "c");
  EXPECT_EQ(DrainRing(), first + "\n" + second + "\nc");
}

struct ChangeOverCase {
  const char* name;
  uint8_t mode;
  std::string received;
  std::string stored;
  uint8_t mark_after;
};

// The fixture leaves the port running; each case then sets the mode by hand and checks both the
// stored bytes and the mark left for the next ones.
class ChangeOverTest : public SerialPortTest,
                       public ::testing::WithParamInterface<ChangeOverCase> {};

TEST_P(ChangeOverTest, PlusQuestionMarkFlipsOwnTextInAmtorOnly) {
  dorv::Settings().TonoMode = GetParam().mode;
  Receive(GetParam().received);
  EXPECT_EQ(DrainRing(), GetParam().stored);
  EXPECT_EQ(dorv::serial_port().OwnTextMark, GetParam().mark_after);
}

// The "+?" itself still belongs to the side that sent it; the mark flips only after the question
// mark, and an unmarked line feed separates the two sides. In the Amtor case "ab+?" is stored
// plain, "cd+?" marked and "ef" plain again, so two flips bring the mark back to 0. Received bytes
// from 0x80 up are dropped, which leaves that bit free for the mark.
INSTANTIATE_TEST_SUITE_P(
    Modes, ChangeOverTest,
    ::testing::Values(
        ChangeOverCase{"Amtor", dorv::kAmtor, "ab+?cd+?ef", "ab+?\n" + Own("cd+?") + "\nef", 0},
        ChangeOverCase{"AmtorL", dorv::kAmtorL, "ab+?cd", "ab+?\n" + Own("cd"), 0x80},
        ChangeOverCase{"Baudot", dorv::kBaudot, "ab+?cd", "ab+?cd", 0},
        ChangeOverCase{"Ascii", dorv::kAscii, "ab+?cd", "ab+?cd", 0},
        // Dropped bytes do not count: "+" CR "?" is still a change-over.
        ChangeOverCase{"DroppedByteBetween", dorv::kAmtor, "+\r?x", "+?\n" + Own("x"), 0x80},
        ChangeOverCase{"NotAdjacent", dorv::kAmtor, "+ ?x", "+ ?x", 0},
        ChangeOverCase{"ReversedOrder", dorv::kAmtor, "?+x", "?+x", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SerialPortTest, LineErrorBetweenPlusAndQuestionMarkStillChangesOver) {
  dorv::Settings().TonoMode = dorv::kAmtor;
  Receive("+");
  // The faulty byte is only queued here; the run time in the next Receive covers it together with
  // "?x".
  pc_.line().InjectError('!', true, false);
  Receive("?x");
  EXPECT_EQ(DrainRing(), "+?\n" + Own("x"));
}

TEST_F(SerialPortTest, FullRingLosesTheOldestByteNeverTheNewest) {
  // 9600 bit/s to fill the ring in reasonable virtual time.
  linktest::StartLikeTheProgram(1, 9600);
  dorv::SerialPortState& s = dorv::serial_port();
  std::string text;
  // A line feed as every tenth byte keeps the lines at nine characters, so the break after 78
  // never adds a byte and the number of stores equals the length of the text.
  for (uint32_t i = 0; i < dorv::kRxRingSize; ++i)
    text += i % 10 == 9 ? '\n' : static_cast<char>('0' + i % 10);
  pc_.line().Inject(text);
  // 32768 characters of ten bits at 9600 bit/s take about 34.1 s, so 36 s is enough for all of
  // them.
  pc_.Run(36'000'000);
  ASSERT_EQ(pc_.line().pending(), 0u);
  // 32768 stores wrapped the head to 0; the ring keeps 32767 unread bytes at most.
  EXPECT_EQ(s.RxHead, 0);
  // Head equal to tail has to mean empty, so the store that brings the head round to 0 pushes the
  // tail on to 1 and gives up text[0].
  EXPECT_TRUE(s.RxWrapped);
  EXPECT_EQ(s.RxTail, 1);

  pc_.line().Inject("AB");
  pc_.Run(10'000);
  EXPECT_EQ(s.RxHead, 2);
  EXPECT_EQ(s.RxTail, 3);
  // The two further stores cost text[1] and text[2], so text[3] is now the oldest byte. Reading it
  // leaves 32767 - 1 = 32766 bytes, which is kRxRingSize - 2.
  EXPECT_EQ(dorv::ReadRxChar(), static_cast<uint8_t>(text[3]));
  const std::string rest = DrainRing();
  ASSERT_GE(rest.size(), 2u);
  EXPECT_EQ(rest.substr(rest.size() - 2), "AB");
  EXPECT_EQ(rest.size(), dorv::kRxRingSize - 2);
}

TEST_F(SerialPortTest, ReadingAnEmptyRingGivesZeroAndDiscardTakesFour) {
  EXPECT_FALSE(dorv::RxAvailable());
  EXPECT_EQ(dorv::ReadRxChar(), 0);
  Receive("abcdef");
  // Four of the six bytes go, so "abcd" is lost and "ef" stays.
  dorv::DiscardRxChars();
  EXPECT_EQ(DrainRing(), "ef");
}

TEST_F(SerialPortTest, ResetRxRingEmptiesTheRingAndTurnsReceivingBackOn) {
  // 100 characters leave 22 on the second line. If the reset kept that count, the next break would
  // come after 56 of the y's below instead of after 78.
  Receive(std::string(100, 'x'));
  dorv::ResetRxRing();
  const dorv::SerialPortState& s = dorv::serial_port();
  EXPECT_EQ(s.RxHead, 0);
  EXPECT_EQ(s.RxTail, 0);
  EXPECT_FALSE(s.RxWrapped);
  // The reset also overwrites the storage itself with line feeds, not just the indices.
  for (const uint8_t b : dorv::RxRing) ASSERT_EQ(b, '\n');
  EXPECT_TRUE(pc_.line().rts());
  // The line count starts again with the ring: a full line fits after the reset.
  Receive(std::string(78, 'y') + "z");
  EXPECT_EQ(DrainRing(), std::string(78, 'y') + "\nz");
}

TEST_F(SerialPortTest, OpenLeavesDtrAndRtsToTheStartUp) {
  // SetUp has already brought the port into use, so the modules are reset to see what the opening
  // alone does.
  linktest::ResetModules();
  dorv::OpenTonoPort(1, 1200, 2, 8, 1);
  EXPECT_TRUE(dorv::serial_port().PortOpen);
  EXPECT_FALSE(pc_.line().dtr());
  EXPECT_FALSE(pc_.line().rts());
  EXPECT_EQ(dorv::serial_port().DrainDelay, 28);
  // The receive interrupt is still off: nothing reaches the ring.
  Receive("abc");
  EXPECT_FALSE(dorv::RxAvailable());
  dorv::SetDtr(true);
  dorv::SetRxInterrupt(true);
  dorv::SetRts(true);
  EXPECT_TRUE(pc_.line().dtr());
  EXPECT_TRUE(pc_.line().rts());
}

// The parity argument is a code: 0 odd, 1 even, 2 none, as the cases below pair it with the
// expected line settings.
struct FramingCase {
  uint16_t speed_bps;
  uint8_t parity;
  uint8_t data_bits;
  uint8_t stop_bits;
  pc::LineSettings expected;
  uint16_t drain_delay_ms;
};

class FramingTest : public SerialPortTest, public ::testing::WithParamInterface<FramingCase> {};

TEST_P(FramingTest, InitialisesThePortThroughTheBios) {
  const FramingCase& c = GetParam();
  linktest::ResetModules();
  dorv::OpenTonoPort(1, c.speed_bps, c.parity, c.data_bits, c.stop_bits);
  EXPECT_EQ(pc_.line().settings(), c.expected);
  EXPECT_EQ(dorv::serial_port().DrainDelay, c.drain_delay_ms);
}

// The expected delays equal 33000 / speed in ms, rounded up: 1200 gives 27.5 and so 28, and 9600
// gives 3.4 and so 4. Data, parity and stop bits make no difference to them.
INSTANTIATE_TEST_SUITE_P(
    Speeds, FramingTest,
    ::testing::Values(FramingCase{1200, 2, 8, 1, {1200, 8, pc::Parity::kNone, 1}, 28},
                      FramingCase{300, 1, 7, 2, {300, 7, pc::Parity::kEven, 2}, 110},
                      FramingCase{9600, 0, 8, 1, {9600, 8, pc::Parity::kOdd, 1}, 4},
                      FramingCase{110, 2, 7, 1, {110, 7, pc::Parity::kNone, 1}, 300}));

TEST_F(SerialPortTest, SpeedOutsideTheTableLeavesThePortClosed) {
  linktest::ResetModules();
  dorv::OpenTonoPort(1, 19200, 2, 8, 1);
  EXPECT_FALSE(dorv::serial_port().PortOpen);
  EXPECT_FALSE(dorv::serial_port().IrqInstalled);
  // Sending on a closed port must return without putting anything on the line.
  dorv::SendTonoString("abc");
  pc_.Run(TimeFor(3));
  EXPECT_TRUE(pc_.line().sent().empty());
  EXPECT_FALSE(dorv::ClearToSend());
}

TEST_F(SerialPortTest, SendTonoStringSendsAtMost80CharactersRegardlessOfCts) {
  pc_.line().SetCts(false);
  std::string text;
  for (int i = 0; i < 100; ++i) text += static_cast<char>('a' + i % 26);
  dorv::SendTonoString(text);
  dorv::SendTonoString("");
  // This covers only six character times, so nearly all of the 80 characters must have gone out
  // while SendTonoString was still running. The empty string adds nothing.
  pc_.Run(TimeFor(2));
  EXPECT_EQ(pc_.line().SentBytes(), text.substr(0, 80));
  EXPECT_FALSE(dorv::ClearToSend());
  pc_.line().SetCts(true);
  pc_.Run(1000);
  EXPECT_TRUE(dorv::ClearToSend());
}

TEST_F(SerialPortTest, CloseDropsTheLinesAndPutsTheVectorBack) {
  dorv::CloseTonoPort();
  EXPECT_FALSE(pc_.line().dtr());
  EXPECT_FALSE(pc_.line().rts());
  EXPECT_FALSE(dorv::serial_port().PortOpen);
  EXPECT_NE(pc::GetVector(0x0C), &dorv::RxInterruptHandler);
  // A set bit in the interrupt controller's mask blocks its line; 0x10 is bit 4, for IRQ 4, whose
  // vector is 0x08 + 4 = 0x0C.
  EXPECT_NE(pc::devices().pic.master_mask() & 0x10, 0);
  Receive("abc");
  EXPECT_FALSE(dorv::RxAvailable());
}

// Vector and mask bit both follow from the IRQ: vector 0x08 + n, mask bit 1 << n. IRQ 5 therefore
// gives 0x0D and 0x20.
struct IrqCase {
  uint8_t port;
  uint8_t vector;
  uint8_t mask_bit;
  int wired_irq = 0;  // the card's IRQ jumper moved; 0: the port's standard line
};

class IrqWiringTest : public ::testing::TestWithParam<IrqCase> {};

TEST_P(IrqWiringTest, HooksTheVectorAndMaskBitOfThePort) {
  const IrqCase& c = GetParam();
  harness::Options options;
  options.com_present = {true, true, true, true};
  // OpenTonoPort is given only the port number, so with a moved jumper it has to arrive at the
  // right line without being told.
  if (c.wired_irq != 0) options.com_irq[c.port - 1] = c.wired_irq;
  harness::Pc pc(options);
  linktest::ResetModules();
  const pc::InterruptHandler bios_handler = pc::GetVector(c.vector);
  // Taken before the opening, so that closing can be held to restoring the whole mask and the
  // former handler.
  const uint8_t mask_before = pc::devices().pic.master_mask();
  dorv::OpenTonoPort(c.port, 1200, 2, 8, 1);
  dorv::SetRxInterrupt(true);
  EXPECT_EQ(pc::GetVector(c.vector), &dorv::RxInterruptHandler);
  EXPECT_EQ(pc::devices().pic.master_mask(), mask_before & ~c.mask_bit);

  pc.line(c.port).Inject("hi");
  pc.Run(TimeFor(2));
  EXPECT_EQ(DrainRing(), "hi");

  dorv::CloseTonoPort();
  EXPECT_EQ(pc::GetVector(c.vector), bios_handler);
  EXPECT_EQ(pc::devices().pic.master_mask(), mask_before);
}

// gtest needs distinct names, and ports 1 and 4 each occur twice; the IRQ part tells Com1Irq0 from
// Com1Irq5.
INSTANTIATE_TEST_SUITE_P(Ports, IrqWiringTest,
                         ::testing::Values(IrqCase{1, 0x0C, 0x10}, IrqCase{2, 0x0B, 0x08},
                                           IrqCase{3, 0x0C, 0x10}, IrqCase{4, 0x0B, 0x08},
                                           IrqCase{1, 0x0D, 0x20, 5}, IrqCase{4, 0x0F, 0x80, 7}),
                         [](const auto& info) {
                           return "Com" + std::to_string(info.param.port) + "Irq" +
                                  std::to_string(info.param.wired_irq);
                         });

// A program that opens the port its configuration names.
uint8_t g_port_to_open = 1;
// The machine starts a function without arguments, so the port number reaches it through the
// global. The 0 is returned only if OpenTonoPort comes back.
int OpenPortMain() {
  linktest::ResetModules();
  dorv::OpenTonoPort(g_port_to_open, 1200, 2, 8, 1);
  return 0;
}

class MissingPortTest : public ::testing::TestWithParam<uint8_t> {};

// A normal return would give exit code 0, so 255 shows that the program ended before reaching it.
TEST_P(MissingPortTest, EndsTheProgramWithExitCode255) {
  g_port_to_open = GetParam();
  harness::Pc pc;  // COM1 only
  pc.Start(OpenPortMain);
  ASSERT_TRUE(pc.RunToEnd(1'000'000));
  EXPECT_EQ(pc.exit_code(), 255);
}

// COM2 and COM3 are not there; 0 and 5 name no port at all.
INSTANTIATE_TEST_SUITE_P(Ports, MissingPortTest, ::testing::Values(2, 3, 0, 5));

// The counterpart to the missing ports: the same program with COM1 present must reach its own
// return.
TEST(PresentPortTest, OpeningAPresentPortLetsTheProgramGoOn) {
  g_port_to_open = 1;
  harness::Pc pc;
  pc.Start(OpenPortMain);
  ASSERT_TRUE(pc.RunToEnd(1'000'000));
  EXPECT_EQ(pc.exit_code(), 0);
}

}  // namespace
