// The main loop's keys into the type-ahead buffer, typed and pasted, run as the whole
// program on virtual time.
#include <gtest/gtest.h>

#include <string>

#include "dorv777/link/tono_commands.h"
#include "dorv777/station/settings.h"
#include "dorv777/traffic/type_ahead.h"
#include "tests/dorv777/program_under_test.h"

namespace {

using harness::Pc;

constexpr uint32_t kShortBeepHz = 750;   // the buffer-full warning's beep
constexpr uint32_t kErrorBeepHz = 1000;  // a key refused in a mode that does not transmit
constexpr const char* kExitBox = "Exit Program  (Y/N)?";

int TonesAt(const Pc& pc, uint32_t hz) {
  int n = 0;
  for (const pc::ToneChange& t : pc.tones()) n += t.hz == hz ? 1 : 0;
  return n;
}

// Text in a mode, then Alt-X: the beeps it gets, what the buffer took, and how long the
// Alt-X waited for its box. Pasted text the buffer has no room for (or refuses) is
// dropped at once after one beep; typed keys beep each, as always.
TEST(MainLoopTest, PasteBeyondTheBufferIsDroppedAtOnceAndKeysAfterItAct) {
  struct Case {
    const char* name;
    uint8_t mode;
    bool pasted;
    size_t length;
    uint32_t beep_hz;
    int beeps;
    uint16_t free_at_least, free_at_most;
  };
  const Case cases[] = {
      {"paste that fits", dorv::kAscii, true, 1000, kShortBeepHz, 0, 1960, 1990},
      {"paste too big", dorv::kAscii, true, 5000, kShortBeepHz, 1, 0, 14},
      {"paste refused by the mode", dorv::kAuto, true, 500, kErrorBeepHz, 1, 2998, 2998},
      {"typed keys refused by the mode", dorv::kAuto, false, 6, kErrorBeepHz, 6, 2998, 2998},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pc pc;
    dorv777_test::StartToMainLoop(pc);
    dorv::Settings().TonoMode = c.mode;
    pc.RunMs(5000);  // past the waits that follow the start
    const int beeps_before = TonesAt(pc, c.beep_hz);
    std::string text;
    for (size_t i = 0; i < c.length; ++i) text += static_cast<char>('A' + i % 26);
    if (c.pasted) {
      pc.Paste(text);
    } else {
      pc.Type(text);
    }
    pc.Alt('x');
    const uint64_t start_us = pc.now_us();
    ASSERT_TRUE(pc.RunUntil([&] { return pc.ScreenContains(kExitBox); }, 5'000'000))
        << "Alt-X never answered";
    if (c.pasted) {
      EXPECT_LT(pc.now_us() - start_us, 1'000'000u);
    }
    EXPECT_EQ(TonesAt(pc, c.beep_hz) - beeps_before, c.beeps);
    EXPECT_EQ(pc.keys_waiting(), 0u);
    EXPECT_GE(dorv::TypeAheadFree(), c.free_at_least);
    EXPECT_LE(dorv::TypeAheadFree(), c.free_at_most);
  }
}

}  // namespace
