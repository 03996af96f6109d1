// Command dispatch in the running program: for each mode and key, what goes out on the
// line and whether the key is refused with the error beep.
#include "dorv777/dispatch.h"

#include <gtest/gtest.h>

#include <string>

#include "dorv777/link/tono_commands.h"
#include "dorv777/station/contact.h"
#include "dorv777/traffic/receive_window.h"
#include "tests/dorv777/core_test_support.h"
#include "tests/dorv777/program_under_test.h"

namespace {

using harness::Pc;
namespace key = harness::key;

// Each test gets its own PC with the program already in its main loop. Press then plays one key
// and returns what that key caused, both on the line and in the speaker.
class DispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to be written before the program starts, which reads it then. With the call and the ARQ
    // code in it, the initialisation ends without a warning.
    pc_.WriteFile("DORV777.CFG", coretest::StationCfg());
    dorv777_test::StartToMainLoop(pc_);
  }

  struct Outcome {
    std::string sent;
    int beeps = 0;
  };
  // Presses one key in mode and lets the program act on it.
  Outcome Press(uint8_t mode, uint16_t bios_key) {
    // Written straight into the settings and not through SelectMode, so no mode command gets into
    // the sent bytes and the link keeps the state it had.
    dorv::Settings().TonoMode = mode;
    pc_.line().ClearSent();
    // Start-up and earlier keys may have left tones in the log, so only entries from this index on
    // are counted.
    const std::size_t tones = pc_.tones().size();
    pc_.Key(bios_key);
    pc_.RunMs(1500);
    return {pc_.line().SentBytes(), coretest::ErrorBeepsSince(pc_, tones)};
  }

  Pc pc_;
};

// All cases run one after the other in the same program, so a key that changes lasting state
// affects the cases below it. No bytes and no beep, as for Alt-W in AMTOR, means the key was
// accepted but sends nothing by itself.
TEST_F(DispatchTest, ModeConditionsOfTheCommandKeys) {
  using dorv::kAmtor, dorv::kAmtorL, dorv::kAscii, dorv::kAuto, dorv::kBaudot, dorv::kBitInv,
      dorv::kCw;
  struct Case {
    uint8_t mode;
    uint16_t key;
    const char* name;
    std::string sent;  // exactly, or as a beginning when prefix is set
    bool beep;
    bool prefix = false;
  };
  const std::string none;
  const Case cases[] = {
      {kAuto, key::F(9), "F9", "\x1bX", false},
      {kAscii, key::F(9), "F9", none, true},
      {kBaudot, key::F(9), "F9", "\x1bX", false},
      {kAmtor, key::F(9), "F9", "\x1bX", false},
      {kAmtorL, key::F(9), "F9", "\x1bX", false},
      {kBitInv, key::F(9), "F9", "\x1bX", false},
      {kCw, key::F(9), "F9", none, true},
      {kAmtor, key::AltF(2), "Alt-F2", "\x1b/", false},
      {kAmtorL, key::AltF(2), "Alt-F2", none, true},
      {kBaudot, key::AltF(2), "Alt-F2", none, true},
      {kAuto, key::AltF(10), "Alt-F10", "\x1bV", false},
      {kCw, key::AltF(10), "Alt-F10", "\x1bV", false},
      {kBaudot, key::AltF(9), "Alt-F9", "\x18", false},
      {kAuto, key::AltF(1), "Alt-F1", none, true},
      {kAmtorL, key::AltF(1), "Alt-F1", none, true},
      {kBitInv, key::AltF(1), "Alt-F1", none, true},
      {kCw, key::AltF(1), "Alt-F1", none, true},
      {kAuto, key::Alt('w'), "Alt-W", none, true},
      {kBaudot, key::Alt('w'), "Alt-W", none, true},
      {kAmtor, key::Alt('w'), "Alt-W", none, false},
      {kAuto, key::Alt('a'), "Alt-A", none, true},
      {kBaudot, key::Alt('s'), "Alt-S", none, true},
      {kCw, key::Alt('b'), "Alt-B", none, true},
      {kAuto, key::F(1), "F1", none, true},
      {kAuto, key::F(2), "F2", none, true},
      {kBitInv, key::F(3), "F3", none, true},
      {kBaudot, key::F(3), "F3 without a name", none, true},
      {kAmtorL, key::F(4), "F4", none, true},
      {kAuto, key::F(8), "F8", none, true},
      {kAuto, key::AltF(3), "Alt-F3", none, true},
      {kAuto, key::Ctrl('k'), "Ctrl-K", none, true},
      {kBaudot, key::Alt('k'), "Alt-K", "\x18", false, true},
      {kAuto, key::Alt('f'), "Alt-F, no entry", none, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " in mode " + std::to_string(c.mode));
    const Outcome o = Press(c.mode, c.key);
    if (c.prefix) {
      EXPECT_EQ(o.sent.substr(0, c.sent.size()), c.sent);
    } else {
      EXPECT_EQ(o.sent, c.sent);
    }
    // A refused key gives exactly one pair of 1000 Hz and 500 Hz.
    EXPECT_EQ(o.beeps, c.beep ? 1 : 0);
    // If the program has ended, the remaining keys would go nowhere, so the test stops here.
    ASSERT_FALSE(pc_.finished());
  }
}

TEST_F(DispatchTest, F3QueuesTheNameBetweenSpaces) {
  dorv::contact().HisName = "HANS";
  const Outcome o = Press(dorv::kBaudot, key::F(3));
  EXPECT_EQ(o.beeps, 0);
  // Skips 16 rows of 80 and one column, which is row 17, column 2, the top left corner of the
  // type-ahead window.
  EXPECT_EQ(pc_.ScreenBytes().substr(16 * 80 + 1, 6), " HANS ")
      << "echoed in the type-ahead window";
}

// The link stays in transmit state between the two presses, since Press sets only the mode. In the
// table above, Alt-F1 is refused in four other modes.
TEST_F(DispatchTest, CwIdentificationWhileSending) {
  Outcome o = Press(dorv::kBaudot, key::F(2));  // to transmit
  EXPECT_EQ(o.beeps, 0);
  EXPECT_FALSE(dorv::link().Receiving);
  o = Press(dorv::kBaudot, key::AltF(1));
  EXPECT_EQ(o.sent, "\x1bI");
  EXPECT_EQ(o.beeps, 0);
}

}  // namespace
