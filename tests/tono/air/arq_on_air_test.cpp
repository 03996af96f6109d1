// Two units, each with a modem for its air, through a simulated audio path (noise, a
// frequency offset, a delay): an ARQ call to the other's own code links them, text goes
// both ways with "+?" change-overs and a TAB ends the link, each unit's states as it
// shows them on the band; a link whose path goes dead is lost on both sides, a mode
// change takes it down and a call nobody answers is given up.
#include <gtest/gtest.h>

#include <string>

#include "tests/tono/modem/audio_path.h"
#include "tests/tono/unit_driver.h"
#include "tono/modem/amtor_modem.h"
#include "tono/modem/modem_air.h"

namespace tono {
namespace {

using modem::AudioPath;
using modem::Channel;
using modem::ModemAir;

constexpr double kRate = 8000;
constexpr std::size_t kStep = 80;  // 10 ms
constexpr double kPower =
    modem::amtor::AmtorTransmitter::kAmplitude * modem::amtor::AmtorTransmitter::kAmplitude / 2.0;

struct TwoUnits {
  explicit TwoUnits(double snr_db)
      : a({1, true}),
        b({2, true}),
        a_air(kRate, kRate),
        b_air(kRate, kRate),
        audio(AudioPath(kRate, Channel{snr_db, 20, 0, 0, 0, 3}, 25, kPower),
              AudioPath(kRate, Channel{snr_db, 20, 0, 0, 0, 4}, 25, kPower), kStep) {
    a.unit.AttachAir(&a_air);
    b.unit.AttachAir(&b_air);
    Type(a, "\x1bM4");
    Type(a, "\x1bHDLAB");
    Type(b, "\x1bM4");
    Type(b, "\x1bHWXYZ");
  }

  void Step() {
    a.RunFor(10 * kMs);
    b.RunFor(10 * kMs);
    audio.Step(a_air, b_air);
  }
  // The PC's bytes to one unit, a character a step (faster than the line's pace).
  void Type(UnitDriver& d, const std::string& bytes) {
    for (char c : bytes) {
      d.unit.Transmit(d.now, static_cast<uint8_t>(c));
      Step();
    }
  }
  template <class Condition>
  bool RunUntil(Condition done, int max_ms) {
    for (int ms = 0; ms < max_ms; ms += 10) {
      Step();
      if (done()) return true;
    }
    return false;
  }
  bool Both(AmtorState sa, AmtorState sb) const {
    return a.unit.amtor_state() == sa && b.unit.amtor_state() == sb;
  }

  UnitDriver a;
  UnitDriver b;
  ModemAir a_air;
  ModemAir b_air;
  modem::AudioDuplex audio;
};

TEST(ArqOnAir, TwoUnitsLinkTalkAndEnd) {
  for (const double snr_db : {20.0, 0.0}) {
    SCOPED_TRACE(testing::Message() << snr_db << " dB");
    TwoUnits t(snr_db);
    t.Type(t.a,
           "\x1b"
           "AWXYZ");
    EXPECT_EQ(t.a.unit.amtor_state(), AmtorState::kCalling);
    ASSERT_TRUE(t.RunUntil([&] { return t.Both(AmtorState::kIss, AmtorState::kIrs); }, 25000));
    const std::size_t a_mark = t.a.got.size();
    const std::size_t b_mark = t.b.got.size();
    const std::string first = "WXYZ DE DLAB GA +?";
    t.Type(t.a, first);
    ASSERT_TRUE(t.RunUntil([&] { return t.Both(AmtorState::kIrs, AmtorState::kIss); }, 30000));
    const std::string second = "DLAB DE WXYZ R R 73 +?";
    t.Type(t.b, second);
    ASSERT_TRUE(t.RunUntil([&] { return t.Both(AmtorState::kIss, AmtorState::kIrs); }, 30000));
    t.Type(t.a, "SK\t");
    ASSERT_TRUE(
        t.RunUntil([&] { return t.Both(AmtorState::kStandby, AmtorState::kStandby); }, 15000));
    // Each shows its own text as echoed and the other's as received, in turn.
    EXPECT_EQ(t.a.Text(a_mark), first + second + "SK");
    EXPECT_EQ(t.b.Text(b_mark), first + second + "SK");
  }
}

TEST(ArqOnAir, TheIrsBreaksInWithEscSlash) {
  TwoUnits t(15);
  t.Type(t.a,
         "\x1b"
         "AWXYZ");
  ASSERT_TRUE(t.RunUntil([&] { return t.Both(AmtorState::kIss, AmtorState::kIrs); }, 25000));
  const std::size_t b_mark = t.b.got.size();
  std::string text;
  for (int i = 0; i < 8; ++i) text += "THE QUICK BROWN FOX ";
  t.Type(t.a, text);
  t.RunUntil([] { return false; }, 2000);
  t.Type(t.b, "\x1b/");
  EXPECT_EQ(t.b.unit.amtor_state(), AmtorState::kIss);  // at once, as on the band
  ASSERT_TRUE(t.RunUntil([&] { return t.Both(AmtorState::kIrs, AmtorState::kIss); }, 5000));
  t.RunUntil([] { return false; }, 2000);
  // What reached the other side before the break is the start of the text, exactly.
  const std::string heard = t.b.Text(b_mark);
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard, text.substr(0, heard.size()));
  EXPECT_LT(heard.size(), text.size());
}

// A mode change takes the link down on the air too, also into AMTOR or AMTOR-L again:
// the unit in standby, its modem no longer sends as ISS, and the other side loses it.
TEST(ArqOnAir, AModeChangeTakesTheLinkDown) {
  for (const char* mode : {"\x1bM4", "\x1bM5"}) {
    SCOPED_TRACE(mode + 1);
    TwoUnits t(20);
    t.Type(t.a,
           "\x1b"
           "AWXYZ");
    ASSERT_TRUE(t.RunUntil([&] { return t.Both(AmtorState::kIss, AmtorState::kIrs); }, 25000));
    t.Type(t.a, mode);
    EXPECT_EQ(t.a.unit.amtor_state(), AmtorState::kStandby);
    EXPECT_EQ(t.a_air.ArqState(), ArqLink::kStandby);
    EXPECT_TRUE(
        t.RunUntil([&] { return t.Both(AmtorState::kStandby, AmtorState::kStandby); }, 20000));
  }
}

TEST(ArqOnAir, ALinkWhosePathDiesIsLostAndAnUnansweredCallGivenUp) {
  {
    TwoUnits t(20);
    t.Type(t.a,
           "\x1b"
           "AWXYZ");
    ASSERT_TRUE(t.RunUntil([&] { return t.Both(AmtorState::kIss, AmtorState::kIrs); }, 25000));
    t.audio.dead = true;
    ASSERT_TRUE(
        t.RunUntil([&] { return t.Both(AmtorState::kStandby, AmtorState::kStandby); }, 20000));
  }
  TwoUnits t(20);
  const std::size_t b_mark = t.b.got.size();
  t.Type(t.a,
         "\x1b"
         "AQRMM");  // nobody's code
  t.Type(t.a, "HELLO GA+?");
  EXPECT_EQ(t.a.unit.amtor_state(), AmtorState::kCalling);
  ASSERT_TRUE(t.RunUntil([&] { return t.a.unit.amtor_state() == AmtorState::kStandby; },
                         static_cast<int>(Unit::kArqCallTimeoutUs / 1000) + 500));
  EXPECT_EQ(t.b.unit.amtor_state(), AmtorState::kStandby);
  EXPECT_EQ(t.a.Text().find("HELLO"), std::string::npos);  // nothing went out
  EXPECT_EQ(t.b.Text(b_mark), "");
}

}  // namespace
}  // namespace tono
