// The reply wait and the automatic CQ on virtual time.
#include "dorv777/canned/auto_cq.h"

#include <gtest/gtest.h>

#include <string>

#include "dorv777/link/serial_port.h"
#include "dorv777/traffic/receive_window.h"
#include "tests/dorv777/canned/canned_test_support.h"
#include "tests/dorv777/program_under_test.h"

namespace {

// The alarm's 900 Hz as the timer's divisor gives it.
constexpr uint32_t kAlarmHigh_hz = 901;

// The box's counter: screen row 19, columns 39-40 (window column 38, row 3 of the
// type-ahead window, which starts at screen column 2, row 17).
std::string Counter(harness::Pc& pc) {
  return cannedtest::RowBytes(pc, 19).substr(38, 2);
}

int Alarms(harness::Pc& pc) {
  int n = 0;
  for (const auto& t : pc.tones()) n += t.hz == kAlarmHigh_hz;
  return n;
}

class ReplyWaitTest : public ::testing::Test {
 protected:
  void Start() {
    dorv777_test::StartBody(pc_, [this] {
      linktest::StartLikeTheProgram();
      cannedtest::SetStation(dorv::kAmtor);
      started_ms_ = pc_.now_ms() + 1;
      early_ = dorv::WaitForReply();
      ended_ms_ = pc_.now_ms();
      reply_state_after_ = dorv::receive_window().ReplyState;
      done_ = true;
    });
    pc_.RunUntil([&] { return started_ms_ != 0; }, 1'000'000);
    pc_.RunMs(10);
  }
  void Finish() {
    ASSERT_TRUE(pc_.RunUntil([&] { return done_; }, 40'000'000));
  }
  harness::Pc pc_;
  bool done_ = false;
  bool early_ = false;
  uint64_t started_ms_ = 0, ended_ms_ = 0;
  uint8_t reply_state_after_ = 0;
};

// The wait starts at 12:00:00.0x; the seconds change at whole seconds from then on.
TEST_F(ReplyWaitTest, TheBoxShows30ThenCountsDownEverySecondToTheEnd) {
  Start();
  EXPECT_SCREEN_DUMP(pc_, "dumps/reply_wait_box.txt");
  EXPECT_EQ(Counter(pc_), "30");
  pc_.RunMs(1000);  // the first change of the second: the counter is 30, the box too
  EXPECT_EQ(Counter(pc_), "30");
  EXPECT_EQ(dorv::receive_window().ReplyState, dorv::kReplyIdle);
  for (int shown = 29; shown >= 1; --shown) {
    pc_.RunMs(1000);
    ASSERT_EQ(Counter(pc_), (shown < 10 ? " " : "") + std::to_string(shown))
        << "second " << 31 - shown;
    EXPECT_EQ(dorv::receive_window().ReplyState, dorv::kReplyListening);
    EXPECT_FALSE(done_);
  }
  Finish();
  EXPECT_FALSE(early_);
  EXPECT_EQ((ended_ms_ + 1 - started_ms_ + 500) / 1000, 31u) << "31 changes of the second";
  EXPECT_FALSE(pc_.ScreenContains("WAITING FOR REPLY")) << "the box is taken away";
}

TEST_F(ReplyWaitTest, TextInTheFirstSecondIsNoReplyButLaterTextIs) {
  Start();
  pc_.line().Inject("DE");  // the end of the own CQ, before listening starts
  pc_.RunMs(900);
  EXPECT_FALSE(done_);
  pc_.RunMs(2000);
  EXPECT_FALSE(done_) << "still waiting after the early text";
  pc_.line().Inject("K");
  Finish();
  EXPECT_TRUE(early_);
  EXPECT_EQ(reply_state_after_, dorv::kReplyHeard);
  EXPECT_LT(ended_ms_ - started_ms_, 4000u);
}

TEST_F(ReplyWaitTest, AKeyOrAMouseClickEndsIt) {
  Start();
  pc_.RunMs(3000);
  pc_.MouseButtons(1);
  pc_.RunMs(50);
  pc_.MouseButtons(0);
  Finish();
  EXPECT_TRUE(early_);
  EXPECT_EQ(reply_state_after_, dorv::kReplyListening) << "no reply was heard";
}

class AutoCqTest : public ::testing::Test {
 protected:
  void Start() {
    dorv777_test::StartBody(pc_, [this] {
      linktest::StartLikeTheProgram();
      cannedtest::SetStation(dorv::kAmtor);
      dorv::AutoPlainCq();
      done_ = true;
    });
  }
  // The "<ESC>B" of each CQ's FEC opening.
  int CqsSent() {
    int n = 0;
    const auto& sent = pc_.line().sent();
    for (std::size_t i = 0; i + 1 < sent.size(); ++i)
      n += sent[i].byte == 27 && sent[i + 1].byte == 'B';
    return n;
  }
  harness::Pc pc_;
  bool done_ = false;
};

// One CQ: 6 s FEC opening, 3 lines of 13 s, then 5 s for the unit before the wait.
constexpr uint64_t kCqToWait_ms = 6000 + 3 * 13000 + 5000;

TEST_F(AutoCqTest, AnUnansweredCqIsRepeatedWhenTheCountReaches0) {
  Start();
  pc_.RunMs(kCqToWait_ms + 1000);
  EXPECT_EQ(CqsSent(), 1);
  EXPECT_TRUE(pc_.ScreenContains("WAITING FOR REPLY"));
  pc_.RunMs(31'000);
  EXPECT_EQ(CqsSent(), 2) << "the next CQ at 0";
  EXPECT_FALSE(pc_.ScreenContains("WAITING FOR REPLY"));
  EXPECT_TRUE(pc_.ScreenContains("*** IDLE ***"));
  EXPECT_EQ(Alarms(pc_), 0);
  EXPECT_FALSE(done_);
}

TEST_F(AutoCqTest, AReplySoundsTheAlarmAndEndsIt) {
  Start();
  pc_.RunMs(kCqToWait_ms + 5000);
  ASSERT_TRUE(pc_.ScreenContains("WAITING FOR REPLY"));
  pc_.line().Inject("DL1ABC DE K9XYZ");
  ASSERT_TRUE(pc_.RunUntil([&] { return done_; }, 10'000'000));
  EXPECT_EQ(Alarms(pc_), 20);
  EXPECT_EQ(dorv::receive_window().ReplyState, dorv::kReplyIdle);
  EXPECT_EQ(CqsSent(), 1);
}

TEST_F(AutoCqTest, AMouseClickStopsItWithoutTheAlarm) {
  Start();
  pc_.RunMs(kCqToWait_ms + 5000);
  ASSERT_TRUE(pc_.ScreenContains("WAITING FOR REPLY"));
  pc_.MouseButtons(1);
  pc_.RunMs(50);
  pc_.MouseButtons(0);
  ASSERT_TRUE(pc_.RunUntil([&] { return done_; }, 2'000'000));
  EXPECT_EQ(Alarms(pc_), 0);
  EXPECT_EQ(CqsSent(), 1);
}

TEST_F(AutoCqTest, AKillDuringTheCqStopsIt) {
  Start();
  pc_.RunMs(10'000);  // in the first line's wait
  pc_.Ctrl('k');
  ASSERT_TRUE(pc_.RunUntil([&] { return done_; }, 5'000'000));
  EXPECT_EQ(CqsSent(), 1);
  EXPECT_FALSE(pc_.ScreenContains("WAITING FOR REPLY"));
}

}  // namespace
