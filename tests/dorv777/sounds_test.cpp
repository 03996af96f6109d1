// What the operator hears of the program on the terminal: the speaker's tones as the
// host's bell pacer turns them into bells, for the refusals, a full type-ahead buffer and
// the auto CQ's alarm, while the screen stays as it was.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "dorv777/pumps.h"
#include "dorv777/station/waiting.h"
#include "dorv777/ui/entry_fields.h"
#include "dorv777/ui/exit_confirm.h"
#include "pc/host/sound/bell_pacer.h"
#include "tests/dorv777/core_test_support.h"
#include "tests/dorv777/program_under_test.h"

namespace {

using harness::key::Char;

// The bells the tones from entry `from` on ring, up to now.
int BellsSince(const harness::Pc& pc, std::size_t from) {
  pc::host::BellPacer pacer;
  int bells = 0;
  const auto& tones = pc.tones();
  for (std::size_t i = from; i < tones.size(); ++i) {
    pacer.Tone(tones[i].at_us, tones[i].hz);
    bells += pacer.TakeBells(tones[i].at_us);
  }
  return bells + pacer.TakeBells(pc.now_us());
}

// The screen's text and attributes as they were, but for the clock, which goes on.
::testing::AssertionResult Unchanged(const harness::Pc& pc, const std::string& text,
                                     const std::string& attributes) {
  const std::string any_time =
      std::regex_replace(text, std::regex("[0-9][0-9]:[0-9][0-9]:[0-9][0-9]"), "¤¤¤¤¤¤¤¤");
  if (auto r = harness::DumpMatches(pc.ScreenText(), any_time); !r) return r;
  return harness::DumpMatches(pc.ScreenAttributes(), attributes);
}

bool done = false;

TEST(SoundsTest, RefusedKeysInTheExitBoxRingOneBellEach) {
  harness::Pc pc;
  done = false;
  dorv777_test::StartBody(pc, [] {
    dorv::ConfirmExit();
    done = true;
  });
  pc.RunMs(100);
  const std::string text = pc.ScreenText(), attributes = pc.ScreenAttributes();
  for (const uint16_t k : {harness::key::F(10), Char('S'), Char('8')}) {
    const std::size_t tones = pc.tones().size();
    pc.Key(k);
    pc.RunMs(500);
    EXPECT_EQ(BellsSince(pc, tones), 1) << "key " << std::hex << k;
    EXPECT_TRUE(Unchanged(pc, text, attributes));
  }
  EXPECT_FALSE(done);
}

TEST(SoundsTest, ARefusedSpeedRingsOneBellAndAsksAgainAsBefore) {
  harness::Pc pc;
  done = false;
  dorv777_test::StartBody(pc, [] {
    bool chosen = false;
    dorv::EnterSpeed(chosen);
    done = true;
  });
  const auto refuse = [&] {
    const std::size_t tones = pc.tones().size();
    for (const char c : std::string("45\r")) {
      pc.Key(Char(c));
      pc.RunMs(100);
    }
    pc.RunMs(400);
    EXPECT_EQ(BellsSince(pc, tones), 1);
  };
  pc.RunMs(100);
  refuse();  // the field as it is asked again
  const std::string text = pc.ScreenText(), attributes = pc.ScreenAttributes();
  refuse();
  EXPECT_FALSE(done);
  EXPECT_TRUE(Unchanged(pc, text, attributes));
}

TEST(SoundsTest, AFullTypeAheadBufferRingsForEachKeyItRefuses) {
  harness::Pc pc;
  pc.WriteFile("DORV777.CFG", coretest::StationCfg());
  dorv777_test::StartToMainLoop(pc);
  // Lines of 70 characters and Enter, until the warning shows.
  for (int i = 0; i < 60 && !pc.ScreenContains("TYPE AHEAD BUFFER"); ++i) {
    pc.Type(std::string(70, 'A') + "\r");
    ASSERT_TRUE(pc.RunUntil([&] { return pc.keys_waiting() == 0; }, 60'000'000));
    pc.RunMs(200);
  }
  ASSERT_TRUE(pc.ScreenContains("TYPE AHEAD BUFFER")) << pc.ScreenText();
  const std::size_t tones = pc.tones().size();
  const std::string text = pc.ScreenText(), attributes = pc.ScreenAttributes();
  pc.Type("B");
  pc.RunMs(500);
  EXPECT_EQ(BellsSince(pc, tones), 1);
  EXPECT_TRUE(Unchanged(pc, text, attributes));
}

TEST(SoundsTest, TheAlarmRingsWhileItSoundsAndLeavesTheScreen) {
  harness::Pc pc;
  done = false;
  dorv777_test::StartBody(pc, [] {
    dorv::InstallBackgroundPumps();
    dorv::SoundAlarm();
    done = true;
  });
  const std::string text = pc.ScreenText(), attributes = pc.ScreenAttributes();
  const std::size_t tones = pc.tones().size();
  ASSERT_TRUE(pc.RunUntil([] { return done; }, 10'000'000));
  const int bells = BellsSince(pc, tones);
  // About 4 s of sound: a bell at its start and one every half second after.
  EXPECT_GE(bells, 7);
  EXPECT_LE(bells, 9);
  EXPECT_TRUE(Unchanged(pc, text, attributes));
}

}  // namespace
