// The modem air in the unit's CW and AMTOR modes: what one modem air sends as the unit
// keys it, another tuned alike hears exactly; SEL-FEC is heard only at the called
// station; a modem air that keys hears nothing of itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tono/modem/modem_air.h"

namespace tono::modem {
namespace {

constexpr double kRate = 8000;

// Keys the text on a sending air and feeds its audio, then two seconds of silence, to a
// listening one; what the listener heard.
std::string Through(AirSettings sending, const AirSettings& listening, const std::string& text) {
  ModemAir tx(kRate, kRate);
  ModemAir rx(kRate, kRate);
  tx.Tune(sending);
  rx.Tune(listening);
  for (char c : text) tx.Send(0, c);
  tx.EndOver(0);
  if (sending.fec) {
    sending.fec = false;  // the unit's FEC over ends once its text has gone
    tx.Tune(sending);
  }
  std::string heard;
  std::vector<float> block(400);
  char c = 0;
  for (int i = 0; i < 20 * 60 * 2 && (tx.Ptt() || i < 20 * 60); ++i) {
    tx.Render(block.data(), block.size());
    rx.Receive(block.data(), block.size());
    while (rx.Heard(c)) heard += c;
  }
  return heard;
}

TEST(ModemAirModes, CwAndFecGoThroughExactly) {
  AirSettings cw;
  cw.code = AirCode::kCw;
  EXPECT_EQ(Through(cw, cw, "CQ DE DL1ABC K"), "CQ DE DL1ABC K ");
  AirSettings fec;
  fec.code = AirCode::kAmtor;
  fec.tone_digit = '4';
  AirSettings listen = fec;
  fec.fec = true;
  EXPECT_EQ(Through(fec, listen, "CQ CQ DE DL1ABC\r\n"), "CQ CQ DE DL1ABC\r\n");
  // Inverted on both sides still reads.
  fec.tx_inverted = true;
  listen.rx_inverted = true;
  EXPECT_EQ(Through(fec, listen, "RYRY 73"), "RYRY 73");
}

TEST(ModemAirModes, SelFecReachesOnlyTheCalledStation) {
  AirSettings send;
  send.code = AirCode::kAmtor;
  send.fec = true;
  send.selcall = "DLAB";
  AirSettings called;
  called.code = AirCode::kAmtor;
  called.own_selfec = "DLAB";
  AirSettings other = called;
  other.own_selfec = "WXYZ";
  EXPECT_EQ(Through(send, called, "QSL TU"), "QSL TU");
  EXPECT_EQ(Through(send, other, "QSL TU"), "");
}

TEST(ModemAirModes, ASendingAirHearsNothingOfItself) {
  for (const AirCode code : {AirCode::kCw, AirCode::kAmtor}) {
    AirSettings s;
    s.code = code;
    s.fec = code == AirCode::kAmtor;
    ModemAir air(kRate, kRate);
    air.Tune(s);
    for (char c : std::string("CQ CQ DE DL1ABC")) air.Send(0, c);
    air.EndOver(0);
    s.fec = false;
    air.Tune(s);
    std::vector<float> block(400);
    std::string heard;
    char c = 0;
    for (int i = 0; i < 20 * 30; ++i) {
      air.Render(block.data(), block.size());
      air.Receive(block.data(), block.size());  // its own signal, looped back
      while (air.Heard(c)) heard += c;
    }
    EXPECT_FALSE(air.Ptt());
    EXPECT_EQ(heard, "") << static_cast<int>(code);
  }
}

// Where the answers of an air called by ARQ begin (after 100 ms of silence), in its
// output; the caller never hears them, so it calls on and they go on. The called air
// spends its first before_ms in BAUDOT, as after power-on, before the unit's ESC M4.
std::vector<std::size_t> ArqAnswers(int before_ms) {
  AirSettings caller_settings;
  caller_settings.code = AirCode::kAmtor;
  caller_settings.speed_auto = false;
  caller_settings.own_arq = "DLAB";
  AirSettings called_settings = caller_settings;
  called_settings.own_arq = "WXYZ";
  ModemAir caller(kRate, kRate);
  ModemAir called(kRate, kRate);
  caller.Tune(caller_settings);
  caller.ArqCall("WXYZ");
  std::vector<float> air(80);
  const std::vector<float> silence(80, 0);
  std::vector<float> answer(80);
  std::vector<std::size_t> starts;
  std::size_t at = 0;
  std::size_t quiet = 0;
  for (int ms = 0; ms < 8000; ms += 10) {
    if (ms == before_ms) called.Tune(called_settings);
    caller.Receive(silence.data(), silence.size());
    caller.Render(air.data(), air.size());
    called.Receive(air.data(), air.size());
    called.Render(answer.data(), answer.size());
    for (float x : answer) {
      if (x != 0 && quiet >= 800 && at > 3 * 8000) starts.push_back(at);
      quiet = x == 0 ? quiet + 1 : 0;
      ++at;
    }
  }
  return starts;
}

TEST(ModemAirModes, ArqAnswersKeepTheirPlaceAfterTimeInAnotherMode) {
  const std::vector<std::size_t> tuned_at_once = ArqAnswers(0);
  const std::vector<std::size_t> tuned_late = ArqAnswers(1230);
  ASSERT_GE(tuned_at_once.size(), 8U);
  ASSERT_EQ(tuned_late.size(), tuned_at_once.size());
  for (std::size_t i = 0; i < tuned_late.size(); ++i) {
    // (within a millisecond: a span's 10 ms early is what goes wrong)
    EXPECT_NEAR(static_cast<double>(tuned_late[i]), static_cast<double>(tuned_at_once[i]), 8)
        << "answer " << i;
  }
}

}  // namespace
}  // namespace tono::modem
