// COMPROBE run whole on the scripted PC with 0, 1, 2 and 4 ports, ports on other IRQ
// lines and a port whose interrupt reaches none of IRQ 2-7: its exact lines, and the
// 8259's mask, the vectors and the UARTs as it leaves them.
#include "comprobe/comprobe.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "pc/board/config.h"
#include "pc/board/devices.h"
#include "pc/hw/uart.h"
#include "tests/harness/harness.h"

namespace {

// Index i in both arrays stands for COM i+1; the irq entry of an absent port has no bearing on the
// expected output.
struct ProbeCase {
  const char* name;
  std::array<bool, 4> present;
  std::array<int, 4> irq;
  std::string output;
};

// GoogleTest finds this by argument lookup and prints the case's name in place of the raw bytes of
// the struct.
void PrintTo(const ProbeCase& c, std::ostream* os) {
  *os << c.name;
}

class ComprobeTest : public ::testing::TestWithParam<ProbeCase> {};

// Takes the whole table rather than just the hardware interrupts, so a stray change to any vector
// shows up in the comparison.
std::array<pc::InterruptHandler, 256> Vectors() {
  std::array<pc::InterruptHandler, 256> vectors{};
  for (int n = 0; n < 256; ++n) vectors[n] = pc::GetVector(static_cast<uint8_t>(n));
  return vectors;
}

TEST_P(ComprobeTest, ReportsEachPortAndLeavesMaskAndVectorsAsFound) {
  const ProbeCase& c = GetParam();
  harness::Options options;
  options.com_present = c.present;
  options.com_irq = c.irq;
  // These names come back in the closing "COMn = ..." lines of the expected output, so the two
  // must be changed together.
  options.com_name = {"/dev/ttyS0", "/dev/ttyUSB0", "built-in TONO stand-in", "/dev/pts/3"};
  harness::Pc pc(options);
  // The printer's IRQ 7 is in use: unmasked before the probe, and after it.
  pc::Out(0x21, static_cast<uint8_t>(pc::In(0x21) & ~0x80));
  // Taken after the unmasking above, so the value to be found again has bit 7 clear; a probe that
  // simply masked every line on its way out would fail.
  const uint8_t master_mask = pc::devices().pic.master_mask();
  const uint8_t slave_mask = pc::devices().pic.slave_mask();
  const auto vectors = Vectors();

  pc.Start(&comprobe::ComprobeMain);
  // An ASSERT, because the checks below mean nothing for a program that has not finished.
  ASSERT_TRUE(pc.RunToEnd(1'000'000));
  EXPECT_EQ(pc.exit_code(), 0);
  EXPECT_EQ(pc.ConsoleOutput(), c.output);
  EXPECT_EQ(pc::devices().pic.master_mask(), master_mask);
  EXPECT_EQ(pc::devices().pic.slave_mask(), slave_mask);
  // A handler that returned without its end-of-interrupt would leave its line's bit set here and
  // hold back lines of the same or lower priority.
  EXPECT_EQ(pc::devices().pic.master_in_service(), 0) << "every probe interrupt ended";
  EXPECT_TRUE(Vectors() == vectors) << "every vector put back";

  // Every UART found is left quiet at 1200 bit/s.
  for (size_t i = 0; i < 4; ++i) {
    // Nothing is expected of the registers of a port that is not there.
    if (!c.present[i]) continue;
    // Names the port in a failure by its 0-based index: 2 is COM3.
    SCOPED_TRACE(i);
    const uint16_t base = pc::kComBase[i];
    // Has to be read before DLAB is set below, because this address then reaches the divisor's
    // high byte instead of the interrupt enable register.
    EXPECT_EQ(pc::In(static_cast<uint16_t>(base + pc::kUartIer)), 0);
    EXPECT_EQ(pc::In(static_cast<uint16_t>(base + pc::kUartMcr)), 0);
    EXPECT_EQ(pc::In(static_cast<uint16_t>(base + pc::kUartLcr)), 0);
    // With DLAB set the first two addresses give the divisor: low byte 96, high byte 0, and 115200
    // / 96 = 1200 bit/s.
    pc::Out(static_cast<uint16_t>(base + pc::kUartLcr), pc::kLcrDlab);
    EXPECT_EQ(pc::In(base), 96);
    EXPECT_EQ(pc::In(static_cast<uint16_t>(base + 1)), 0);
    // Puts the line control register back to the 0 just checked, so the first two addresses reach
    // the ordinary registers again.
    pc::Out(static_cast<uint16_t>(base + pc::kUartLcr), 0);
  }
}

// The usual PC wiring: COM1 and COM3 share IRQ 4, COM2 and COM4 share IRQ 3.
constexpr std::array<int, 4> kStandard = {4, 3, 4, 3};

// Expected text has all the "Found" lines first, in port order, then one name line per port, even
// for a port whose IRQ was not found; with no ports there is no output at all. The lambda makes
// each case's name part of the test name, so names must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Machines, ComprobeTest,
    ::testing::Values(ProbeCase{"NoPorts", {false, false, false, false}, kStandard, ""},
                      ProbeCase{"OnePort",
                                {true, false, false, false},
                                kStandard,
                                "Found COM1, testing...uses IRQ 4\r\n"
                                "COM1 = /dev/ttyS0\r\n"},
                      ProbeCase{"TwoPorts",
                                {false, true, true, false},
                                kStandard,
                                "Found COM2, testing...uses IRQ 3\r\n"
                                "Found COM3, testing...uses IRQ 4\r\n"
                                "COM2 = /dev/ttyUSB0\r\n"
                                "COM3 = built-in TONO stand-in\r\n"},
                      ProbeCase{"FourPortsTwoOnEachLine",
                                {true, true, true, true},
                                kStandard,
                                "Found COM1, testing...uses IRQ 4\r\n"
                                "Found COM2, testing...uses IRQ 3\r\n"
                                "Found COM3, testing...uses IRQ 4\r\n"
                                "Found COM4, testing...uses IRQ 3\r\n"
                                "COM1 = /dev/ttyS0\r\n"
                                "COM2 = /dev/ttyUSB0\r\n"
                                "COM3 = built-in TONO stand-in\r\n"
                                "COM4 = /dev/pts/3\r\n"},
                      ProbeCase{"PortsMovedToOtherLines",
                                {true, true, false, true},
                                {2, 7, 4, 5},
                                "Found COM1, testing...uses IRQ 2\r\n"
                                "Found COM2, testing...uses IRQ 7\r\n"
                                "Found COM4, testing...uses IRQ 5\r\n"
                                "COM1 = /dev/ttyS0\r\n"
                                "COM2 = /dev/ttyUSB0\r\n"
                                "COM4 = /dev/pts/3\r\n"},
                      // IRQ 10 is on the slave controller, which the probe does not try.
                      ProbeCase{"InterruptReachesNoLineItTries",
                                {true, false, true, false},
                                {4, 3, 10, 3},
                                "Found COM1, testing...uses IRQ 4\r\n"
                                "Found COM3, testing...ERROR - didn't find any attached IRQs\r\n"
                                "COM1 = /dev/ttyS0\r\n"
                                "COM3 = built-in TONO stand-in\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
