#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "pc/hw/keyboard.h"
#include "pc/hw/speaker.h"
#include "pc/hw/waiting_keys.h"
#include "tests/pc/boot/pc_fixture.h"

namespace pc::test {
namespace {

TEST(Keyboard, KeepsFifteenKeysInOrderAndDropsTheSixteenth) {
  Keyboard k;
  k.Reset();
  for (uint16_t i = 0; i < Keyboard::kCapacity; ++i) EXPECT_TRUE(k.Push(i));
  EXPECT_FALSE(k.Push(99));
  EXPECT_EQ(k.Count(), Keyboard::kCapacity);
  uint16_t key = 0;
  for (uint16_t i = 0; i < Keyboard::kCapacity; ++i) {
    ASSERT_TRUE(k.Pop(key));
    EXPECT_EQ(key, i);
    // Each push refills the slot just popped, so the queue stays full and the loop leaves only the
    // keys from 100 on.
    EXPECT_TRUE(k.Push(static_cast<uint16_t>(100 + i)));  // wraps round the buffer
  }
  ASSERT_TRUE(k.Peek(key));
  EXPECT_EQ(key, 100);
  k.Clear();
  EXPECT_FALSE(k.Pop(key));
}

// Everything the buffer holds, oldest first, with whether each came from a paste.
std::vector<std::pair<uint16_t, bool>> Drain(Keyboard& k) {
  std::vector<std::pair<uint16_t, bool>> keys;
  uint16_t key = 0;
  while (k.Pop(key)) keys.emplace_back(key, k.LastPasted());
  return keys;
}

// Keys wait for room in order, pasted ones marked. Dropping a paste takes its keys out of
// the buffer and out of the wait, and the rest of that paste as it comes, until it ends;
// typed keys around it stay in their order, and the next paste is taken again.
TEST(WaitingKeys, DroppingAPasteKeepsTheTypedKeysAndTheNextPaste) {
  Keyboard k;
  k.Reset();
  WaitingKeys waiting(100);
  waiting.Add(1, false);
  for (uint16_t i = 0; i < 20; ++i) waiting.Add(static_cast<uint16_t>(100 + i), true);
  waiting.FeedInto(k);
  EXPECT_EQ(k.Count(), Keyboard::kCapacity);
  waiting.Add(2, false);  // typed during the paste, which goes on
  waiting.Add(120, true);
  uint16_t key = 0;
  ASSERT_TRUE(k.Pop(key));
  EXPECT_FALSE(k.LastPasted());
  ASSERT_TRUE(k.Pop(key));
  EXPECT_TRUE(k.LastPasted());
  k.DropPaste();  // the program has no room for the rest
  EXPECT_EQ(k.Count(), 0);
  waiting.FeedInto(k);
  waiting.Add(121, true);  // still the same paste: dropped as it comes
  waiting.Add(3, false);
  waiting.FeedInto(k);
  EXPECT_EQ(Drain(k), (std::vector<std::pair<uint16_t, bool>>{{2, false}, {3, false}}));
  EXPECT_TRUE(waiting.empty());
  waiting.EndPaste();
  waiting.Add(200, true);  // a new paste
  waiting.FeedInto(k);
  EXPECT_EQ(Drain(k), (std::vector<std::pair<uint16_t, bool>>{{200, true}}));
  EXPECT_FALSE(k.TakePasteDrop());

  // A paste longer than the wait holds is cut there; a key typed after it still waits.
  WaitingKeys small(3);
  for (uint16_t i = 0; i < 5; ++i) small.Add(static_cast<uint16_t>(300 + i), true);
  small.Add(4, false);
  EXPECT_EQ(small.size(), 4u);
}

// As Sound(hz) and NoSound program the timer and port 61h.
void SoundThroughPorts(uint16_t hz) {
  // 1000 Hz gives 1193 and 500 Hz gives 2386, sent low byte first.
  const uint16_t divisor = static_cast<uint16_t>(1193180 / hz);
  Out(0x43, 0xB6);
  Out(0x42, static_cast<uint8_t>(divisor));
  Out(0x42, static_cast<uint8_t>(divisor >> 8));
  // Reading the port first keeps its other bits; only the low two are set.
  Out(0x61, static_cast<uint8_t>(In(0x61) | 0x03));
}
void NoSoundThroughPorts() {
  Out(0x61, static_cast<uint8_t>(In(0x61) & 0xFC));
}

TEST_F(PcTest, SpeakerLogsTonesProgrammedThroughTheTimer) {
  Speaker& speaker = devices().speaker;
  SoundThroughPorts(1000);
  const uint64_t on_us = Now();
  machine().Delay(75'000);
  SoundThroughPorts(500);  // a new count while sounding changes the tone
  const uint64_t second_us = Now();
  machine().Delay(75'000);
  NoSoundThroughPorts();
  const uint64_t off_us = Now();
  ASSERT_EQ(speaker.log().size(), 3u);
  EXPECT_EQ(speaker.log()[0], (ToneChange{on_us, 1000}));
  EXPECT_EQ(speaker.log()[1].hz, 500u);
  // The change is logged while the port writes are still running, so its time is bounded, not
  // exact.
  EXPECT_GE(speaker.log()[1].at_us, on_us + 75'000);
  EXPECT_LE(speaker.log()[1].at_us, second_us);
  EXPECT_EQ(speaker.log()[2], (ToneChange{off_us, 0}));
  EXPECT_EQ(speaker.hz(), 0u);
  // Direct tones log the same way, and a repeat is no change.
  speaker.ClearLog();
  speaker.Tone(Now(), 750);
  speaker.Tone(Now(), 750);
  EXPECT_EQ(speaker.log().size(), 1u);
}

TEST(Mouse, ResetClearsEverythingAndAbsentStaysAbsent) {
  Mouse m;
  m.Reset(true);
  m.Move(10, 10);
  m.SetButtons(1);
  m.Reset(false);
  EXPECT_FALSE(m.present());
  EXPECT_EQ(m.buttons(), 0);
  // Starting from 1 shows that ReadMotion itself writes the zeros.
  int16_t dx = 1, dy = 1;
  m.ReadMotion(dx, dy);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
}

}  // namespace
}  // namespace pc::test
