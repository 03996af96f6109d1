// Start-up against the unit stand-in: the saved settings end up in the unit, and the
// unit's answer to ESC "?" shows in the receive window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dorv777/control/tono_init.h"
#include "dorv777/link/tono_commands.h"
#include "dorv777/station/config_block_data.h"
#include "tests/dorv777/program_under_test.h"
#include "tests/scenarios/sim_pc.h"
#include "tono/unit/status_text.h"

namespace {

using simtest::SimPc;

// The lines of a text the unit sends, as CR LF separates them.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      if (!line.empty()) lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

TEST(StartUpSimTest, TheUnitTakesTheSavedAmtorSettingsAndItsAnswerShows) {
  SimPc sim({7, true});
  dorv::StationSettings saved = simtest::Station(dorv::kAmtor);
  saved.SelcalOnCode = "SELON";
  saved.SelcalOffCode = "SELOFF";
  saved.SelFecCode = "DLAB";
  saved.ToneDigit = '5';
  saved.AntiNoise = true;
  saved.UsOnSpace = true;
  sim.pc.WriteFile("DORV777.CFG", simtest::SetupFile(saved));
  dorv777_test::StartToMainLoop(sim.pc);

  const tono::UnitSettings& unit = sim.unit.settings();
  EXPECT_EQ(unit.mode, tono::UnitMode::kAmtor);
  EXPECT_EQ(unit.station_call, "DL1ABC");
  EXPECT_EQ(unit.arq_code, "DABC");
  EXPECT_EQ(unit.selfec_code, "DLAB");
  EXPECT_EQ(unit.selcal_on_code, "SELON");
  EXPECT_EQ(unit.selcal_off_code, "SELOFF");
  EXPECT_EQ(unit.tone_digit, '5');
  EXPECT_TRUE(unit.anti_noise);
  EXPECT_TRUE(unit.us_on_space) << "a unit that powers up with US on space off got ESC K3 once";
  EXPECT_TRUE(unit.rx_inverted && unit.tx_inverted) << "entering AMTOR swaps the polarity";
  EXPECT_FALSE(unit.k1) << "ESC K1 on leaving BAUDOT and once more at the end";
  EXPECT_EQ(unit.line_digit, '0');
  EXPECT_FALSE(unit.selcal_on) << "SELCAL is stored, not switched";
  EXPECT_EQ(sim.unit.amtor_state(), tono::AmtorState::kStandby);

  // The answer to ESC "?", line by line, at the foot of the receive window in the
  // other side's colour.
  const std::vector<std::string> answer = Lines(tono::StatusText(unit, sim.unit.amtor_state(), ""));
  ASSERT_GE(answer.size(), 3u);
  const std::vector<std::string> rows = simtest::ReceiveWindowRows(sim.pc);
  std::vector<std::string> shown;
  for (const std::string& row : rows) {
    if (!row.empty()) shown.push_back(row);
  }
  EXPECT_EQ(shown, answer);
  const int first_row = simtest::ReceiveWindowRowWith(sim.pc, answer.front());
  ASSERT_GT(first_row, 0);
  const config::ConfigSettings& cfg = dorv::ConfigBlock.Settings;
  EXPECT_EQ(sim.pc.Attr(1, first_row - 1), cfg.OverallBackground << 4 | cfg.RxTextForeground);
  EXPECT_NE(sim.pc.Row(16).find(" AMTOR "), std::string::npos) << "the status row shows the mode";
  EXPECT_FALSE(sim.pc.ScreenContains("WARNING")) << "call and ARQ code are set";
}

}  // namespace

namespace {

using simtest::kSecond_us;

pc::SerialLine* g_repowered_line = nullptr;

void RepowerTheStandIn() {
  tono::PowerCycle(*g_repowered_line);
}

// The re-power hook installed for one test.
struct RepowerHook {
  explicit RepowerHook(pc::SerialLine& line) {
    g_repowered_line = &line;
    dorv::InstallRepowerHook(&RepowerTheStandIn);
  }
  ~RepowerHook() { dorv::InstallRepowerHook(nullptr); }
};

// "Re-Initialize Tono" against the stand-in, whose power switch nobody can reach: it is
// switched off and on when "Re-Power TONO Then Press Any Key" is answered, so the toggles
// the initialisation sends (ESC "K3" for US on space, ESC "K1") find it as at power-on
// and the unit ends as the program's settings say.
TEST(StartUpSimTest, ReInitialiseFindsTheStandInSwitchedOffAndOnAtThePrompt) {
  SimPc sim({7, true});
  RepowerHook hook(*sim.line);
  dorv::StationSettings saved = simtest::Station(dorv::kBaudot);
  saved.UsOnSpace = true;
  saved.AntiNoise = true;
  sim.pc.WriteFile("DORV777.CFG", simtest::SetupFile(saved));
  dorv777_test::StartToMainLoop(sim.pc);
  const tono::UnitSettings& unit = sim.unit.settings();
  ASSERT_TRUE(unit.us_on_space && unit.anti_noise);
  const tono::UnitSettings at_start = unit;
  sim.pc.Ctrl('t');  // something the power cycle must take away: the unit's call
  sim.pc.RunMs(200);
  sim.pc.Type("JEXX9XX");
  sim.pc.Enter();
  sim.pc.RunMs(500);

  sim.pc.F(10);
  sim.pc.RunMs(200);
  sim.pc.Key(harness::key::Char('i'));
  sim.pc.RunMs(200);
  sim.pc.Key(harness::key::Char('3'));
  ASSERT_TRUE(sim.pc.RunUntil(
      [&] { return sim.pc.ScreenContains("Re-Power TONO Then Press Any Key"); }, 2 * kSecond_us));
  sim.pc.RunMs(1000);
  EXPECT_TRUE(unit.us_on_space) << "switched off before the answer";
  sim.pc.Type("x");
  sim.pc.RunMs(100);
  EXPECT_FALSE(unit.us_on_space) << "not switched off and on at the answer";
  ASSERT_TRUE(sim.pc.RunUntil([&] { return !sim.pc.ScreenContains("WAIT FOR INITIALIZATION"); },
                              20 * kSecond_us, 100'000));
  EXPECT_TRUE(unit.us_on_space) << "US on space as the program has it";
  EXPECT_TRUE(unit.anti_noise);
  EXPECT_EQ(unit.k1, at_start.k1) << "ESC K1 toggled it from the power-on state again";
  EXPECT_EQ(unit.mode, tono::UnitMode::kBaudot);
  EXPECT_EQ(unit.station_call, "DL1ABC");
  const std::vector<std::string> rows = simtest::ReceiveWindowRows(sim.pc);
  bool answer_shown = false;
  for (const std::string& row : rows) {
    answer_shown |= row.starts_with("ANTI-NOISE ON USOS ON") &&
                    row.find(at_start.k1 ? "K1 ON" : "K1 OFF") != std::string::npos;
  }
  EXPECT_TRUE(answer_shown) << "the unit's answer agrees";
}

}  // namespace
