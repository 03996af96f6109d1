#include "pc/hw/pic.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/pc/boot/pc_fixture.h"

namespace pc::test {
namespace {

// The controller on its own, everything unmasked.
class PicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pic_.Reset();
    pic_.Out(0x21, 0x00);
    pic_.Out(0xA1, 0x00);
  }
  void Raise(int irq) {
    pic_.SetIrqLine(irq, true);
    pic_.SetIrqLine(irq, false);
  }
  Pic8259 pic_;
};

TEST_F(PicTest, LowerNumberedLevelsWinAndBlockThoseBelowThem) {
  Raise(5);
  Raise(3);
  ASSERT_TRUE(pic_.InterruptPending());
  EXPECT_EQ(pic_.Acknowledge(), 0x0B);
  EXPECT_EQ(pic_.master_in_service(), 0x08);
  EXPECT_FALSE(pic_.InterruptPending());  // 5 waits while 3 is in service
  Raise(1);
  EXPECT_TRUE(pic_.InterruptPending());  // 1 outranks 3
  EXPECT_EQ(pic_.Acknowledge(), 0x09);
  pic_.Out(0x20, 0x20);  // non-specific EOI ends the highest level: 1
  EXPECT_EQ(pic_.master_in_service(), 0x08);
  pic_.Out(0x20, 0x20);
  EXPECT_EQ(pic_.Acknowledge(), 0x0D);
  pic_.Out(0x20, 0x20);
  EXPECT_EQ(pic_.master_in_service(), 0);
  EXPECT_EQ(pic_.Acknowledge(), -1);
}

TEST_F(PicTest, MaskedRequestWaitsInIrrUntilUnmasked) {
  pic_.Out(0x21, 0x10);
  Raise(4);
  EXPECT_FALSE(pic_.InterruptPending());
  EXPECT_EQ(pic_.master_requests(), 0x10);
  pic_.Out(0x21, 0x00);
  EXPECT_EQ(pic_.Acknowledge(), 0x0C);
  EXPECT_EQ(pic_.master_requests(), 0);
}

TEST_F(PicTest, RequestsAreEdgeTriggered) {
  pic_.SetIrqLine(4, true);
  EXPECT_EQ(pic_.Acknowledge(), 0x0C);
  pic_.Out(0x20, 0x20);
  pic_.SetIrqLine(4, true);  // still high: no new edge
  EXPECT_FALSE(pic_.InterruptPending());
  pic_.SetIrqLine(4, false);
  pic_.SetIrqLine(4, true);
  EXPECT_TRUE(pic_.InterruptPending());
}

// Which request is served next, with some levels in service and some masked: the
// highest open request, unless a level in service is as high or higher.
TEST_F(PicTest, NextLevelServedAgainstMaskAndLevelsInService) {
  struct Case {
    const char* what;
    std::vector<int> in_service;  // taken in this order, each nesting in the one before
    uint8_t mask;
    std::vector<int> requests;
    int vector;  // what Acknowledge gives, -1 for nothing
  };
  const Case cases[] = {
      {"nothing requested", {}, 0x00, {}, -1},
      {"the level in service asks again", {3}, 0x00, {3}, -1},
      {"one level higher than in service", {3}, 0x00, {2}, 0x0A},
      {"one level lower than in service", {3}, 0x00, {4}, -1},
      {"the highest request masked, the next open", {}, 0x01, {0, 6}, 0x0E},
      {"masked above, open below the level in service", {4}, 0x02, {1, 7}, -1},
      {"masked above, open above the level in service", {4}, 0x02, {1, 3}, 0x0B},
      {"two in service, a request between them", {5, 2}, 0x00, {3}, -1},
      {"all masked", {}, 0xFF, {0, 1, 5, 7}, -1},
      {"the lowest level alone", {}, 0x7F, {7}, 0x0F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    for (int level : c.in_service) {
      Raise(level);
      ASSERT_EQ(pic_.Acknowledge(), 0x08 + level);
    }
    pic_.Out(0x21, c.mask);
    for (int level : c.requests) Raise(level);
    EXPECT_EQ(pic_.InterruptPending(), c.vector >= 0);
    EXPECT_EQ(pic_.Acknowledge(), c.vector);
  }
}

TEST_F(PicTest, SlaveRequestsComeThroughIrq2) {
  Raise(12);
  EXPECT_EQ(pic_.master_requests() & 0x04, 0x04);
  EXPECT_EQ(pic_.Acknowledge(), 0x74);
  EXPECT_EQ(pic_.master_in_service(), 0x04);
  EXPECT_EQ(pic_.slave_in_service(), 0x10);
  Raise(3);
  EXPECT_FALSE(pic_.InterruptPending());  // below the cascade level
  Raise(1);
  EXPECT_EQ(pic_.Acknowledge(), 0x09);  // above it
  pic_.Out(0x20, 0x20);
  pic_.Out(0xA0, 0x20);
  EXPECT_FALSE(pic_.InterruptPending());  // the master's IRQ 2 is still in service
  pic_.Out(0x20, 0x20);
  EXPECT_EQ(pic_.Acknowledge(), 0x0B);
}

TEST_F(PicTest, MaskingIrq2ShutsTheWholeSlaveOut) {
  pic_.Out(0x21, 0x04);
  Raise(9);
  EXPECT_FALSE(pic_.InterruptPending());
  pic_.Out(0x21, 0x00);
  EXPECT_EQ(pic_.Acknowledge(), 0x71);
}

TEST_F(PicTest, Ocw3SelectsIrrOrIsrForCommandPortReads) {
  Raise(6);
  Raise(7);
  pic_.Acknowledge();
  pic_.Out(0x20, 0x0A);
  EXPECT_EQ(pic_.In(0x20), 0x80);
  pic_.Out(0x20, 0x0B);
  EXPECT_EQ(pic_.In(0x20), 0x40);
  EXPECT_EQ(pic_.In(0x21), 0x00);
}

TEST_F(PicTest, InitialisationSequenceSetsTheVectorBase) {
  Raise(5);
  pic_.Out(0x20, 0x11);  // ICW1: cascade, ICW4 follows
  pic_.Out(0x21, 0x50);  // ICW2
  pic_.Out(0x21, 0x04);  // ICW3
  pic_.Out(0x21, 0x01);  // ICW4
  EXPECT_EQ(pic_.master_mask(), 0x00);
  EXPECT_FALSE(pic_.InterruptPending());  // ICW1 dropped the old request
  Raise(0);
  EXPECT_EQ(pic_.Acknowledge(), 0x50);
  pic_.Out(0x21, 0xFE);  // after the sequence, data writes set the mask again
  EXPECT_EQ(pic_.master_mask(), 0xFE);
}

TEST(PicReset, BiosLeavesBasesAndMasks) {
  Pic8259 pic;
  pic.Reset();
  EXPECT_EQ(pic.master_vector_base(), 0x08);
  EXPECT_EQ(pic.slave_vector_base(), 0x70);
  EXPECT_EQ(pic.master_mask() & 0x04, 0);     // the cascade is open
  EXPECT_EQ(pic.master_mask() & 0x18, 0x18);  // the serial IRQs wait for a program
}

// Through the machine: the interrupt flag, nesting and EOI as handlers see them.
std::vector<int> order;
std::vector<bool> flag_in_handler;

void Irq3Handler() {
  order.push_back(3);
  flag_in_handler.push_back(machine().InterruptsEnabled());
  Out(0x20, 0x20);
}

void Irq4Handler() {
  order.push_back(4);
  flag_in_handler.push_back(machine().InterruptsEnabled());
  devices().pic.SetIrqLine(5, true);  // lower priority: waits for our EOI
  devices().pic.SetIrqLine(3, true);  // higher: waits only for the flag
  machine().Service();
  order.push_back(-1);  // nothing nested yet: the flag is clear
  EnableInterrupts();   // IRQ 3 comes in here, IRQ 5 does not
  order.push_back(-2);
  DisableInterrupts();
  Out(0x20, 0x20);
}

void Irq5Handler() {
  order.push_back(5);
  Out(0x20, 0x20);
}

TEST_F(PcTest, NestedHandlersFollowTheFlagAndThePriorities) {
  order.clear();
  flag_in_handler.clear();
  SetVector(0x0B, Irq3Handler);
  SetVector(0x0C, Irq4Handler);
  SetVector(0x0D, Irq5Handler);
  Out(0x21, 0x00);
  const uint16_t flags = SaveFlags();
  DisableInterrupts();
  devices().pic.SetIrqLine(4, true);
  machine().Service();
  EXPECT_TRUE(order.empty());  // held off while the flag is clear
  RestoreFlags(flags);         // popf: taken at once
  const std::vector<int> expected = {4, -1, 3, -2, 5};
  EXPECT_EQ(order, expected);
  EXPECT_EQ(flag_in_handler, (std::vector<bool>{false, false}));
  EXPECT_TRUE(machine().InterruptsEnabled());
  EXPECT_EQ(devices().pic.master_in_service(), 0);
}

}  // namespace
}  // namespace pc::test
