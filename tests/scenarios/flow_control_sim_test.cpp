// CTS from the unit stand-in: when its transmit buffer is full it drops CTS, DORV777's
// transmit pump stops, typing goes on into the type-ahead buffer, and once CTS is back
// everything typed reaches the unit, and the air, in order.
#include <gtest/gtest.h>

#include <string>

#include "dorv777/link/tono_commands.h"
#include "dorv777/traffic/type_ahead.h"
#include "tests/dorv777/program_under_test.h"
#include "tests/scenarios/sim_pc.h"

namespace {

using simtest::kSecond_us;
using simtest::SimPc;

// Lines shorter than the type-ahead window's 77, so no wrap adds line ends of its own.
std::string Lines(int first, int count) {
  std::string text;
  for (int n = first; n < first + count; ++n) {
    text +=
        "LINE " + std::to_string(n) + " THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789\r";
  }
  return text;
}

std::string AsStored(const std::string& typed) {
  std::string stored;
  for (char c : typed) stored += c == '\r' ? std::string("\r\n") : std::string(1, c);
  return stored;
}

std::string WithoutLineEnds(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != '\r' && c != '\n') out += c;
  }
  return out;
}

TEST(FlowControlSimTest, FullUnitStopsThePumpTypingGoesOnAndNothingIsLost) {
  SimPc sim({1, true});
  sim.pc.WriteFile("DORV777.CFG", simtest::SetupFile(simtest::Station(dorv::kBaudot)));
  dorv777_test::StartToMainLoop(sim.pc);
  const std::size_t start = sim.tap.handed().size();

  sim.pc.F(2);
  const std::string first = Lines(1, 6);  // more than the unit's 256-character buffer
  sim.pc.Type(first);
  ASSERT_TRUE(sim.pc.RunUntil([&] { return !sim.unit.Modem().cts; }, 10 * kSecond_us))
      << "the unit never dropped CTS";
  sim.pc.RunMs(1000);
  const std::size_t at_stop = sim.tap.handed().size();
  ASSERT_FALSE(sim.unit.Modem().cts) << "the unit sends 6 characters a second; CTS stays off";
  ASSERT_LT(at_stop - start, AsStored(first).size())
      << "the pump stopped before the first text was out";
  const uint16_t free_at_stop = dorv::TypeAheadFree();

  const std::string second = Lines(7, 3);
  sim.pc.Type(second);
  sim.pc.RunMs(2000);
  ASSERT_FALSE(sim.unit.Modem().cts);
  EXPECT_EQ(sim.tap.handed().size(), at_stop) << "nothing is sent while CTS is off";
  EXPECT_EQ(dorv::TypeAheadFree(), free_at_stop - AsStored(second).size())
      << "typing went on into the type-ahead buffer";
  EXPECT_TRUE(sim.pc.ScreenContains("LINE 9 THE QUICK BROWN FOX")) << "and into its window";

  sim.pc.F(2);  // end of the over
  ASSERT_TRUE(sim.pc.RunUntil(
      [&] { return sim.unit.transmitter().Empty() && !sim.unit.transmitter().Keyed(); },
      200 * kSecond_us, 100'000))
      << "the unit did not finish the over";

  const std::string typed = AsStored(first + second);
  EXPECT_EQ(sim.tap.HandedBytes(start), typed + "\t") << "everything typed, in order";
  int drops = 0, late = 0, most_late = 0;
  bool previous_cts = true;
  for (std::size_t i = start; i < sim.tap.handed().size(); ++i) {
    const bool cts = sim.tap.handed()[i].cts;
    if (!cts && previous_cts) ++drops;
    late = cts ? 0 : late + 1;
    most_late = std::max(most_late, late);
    previous_cts = cts;
  }
  EXPECT_GE(drops, 1);
  // What was already in the UART (holding and shift register) when CTS dropped.
  EXPECT_LE(most_late, 2) << "bytes kept coming after CTS dropped";
  EXPECT_NE(simtest::RingText().find(WithoutLineEnds(typed)), std::string::npos)
      << "the unit's echo lost or reordered text";
}

}  // namespace
