// The standard exchanges as the bytes they put on the line, per mode; and the entries of
// his call and name.
#include "dorv777/canned/canned_texts.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "dorv777/canned/amtor_calls.h"
#include "dorv777/station/contact.h"
#include "dorv777/station/settings.h"
#include "tests/dorv777/canned/canned_test_support.h"
#include "tests/dorv777/link/link_test_support.h"
#include "tests/dorv777/program_under_test.h"

namespace {

using cannedtest::OnLine;
using dorv::kAmtor;
using dorv::kAscii;
using dorv::kAuto;
using dorv::kBaudot;
using dorv::kCw;

constexpr const char* kRttyCqLine = "<CR><LF>CQ CQ CQ DE K1ABC K1ABC K1ABC ";
constexpr const char* kAmtorCqLine = "<CR><LF>CQ CQ CQ DE K1ABC K1ABC (KABC) ";
constexpr const char* kAmtorDxLine = "<CR><LF>CQ DX  CQ DX  CQ DX  DE  K1ABC  K1ABC  (KABC) ";

struct CannedCase {
  const char* name;
  uint8_t mode;
  const char* his_call;
  const char* his_name;
  void (*operation)();
  std::string line;  // everything sent, unit commands included
  bool beeps = false;
};

void PrintTo(const CannedCase& c, std::ostream* os) {
  *os << c.name;
}

std::string Times3(const std::string& s) {
  return s + s + s;
}

class CannedTextTest : public ::testing::TestWithParam<CannedCase> {};

TEST_P(CannedTextTest, PutsItsBytesOnTheLine) {
  const CannedCase& c = GetParam();
  harness::Pc pc;
  linktest::RunScenario(
      pc,
      [&c] {
        cannedtest::SetStation(c.mode);
        dorv::contact().HisCall = c.his_call;
        dorv::contact().HisName = c.his_name;
        c.operation();
        cannedtest::DrainTypeAhead();
      },
      120'000'000);
  EXPECT_EQ(OnLine(pc), c.line);
  EXPECT_EQ(cannedtest::ErrorBeeped(pc), c.beeps);
}

INSTANTIATE_TEST_SUITE_P(
    PerMode, CannedTextTest,
    ::testing::Values(
        CannedCase{"F1Rtty", kBaudot, "K9XYZ", "", dorv::SendHisCallDeMyCall,
                   "<CR><LF>K9XYZ DE K1ABC "},
        CannedCase{"F1AmtorWithHisCall", kAmtor, "K9XYZ", "", dorv::SendHisCallDeMyCall,
                   "<CR><LF>K9XYZ DE K1ABC "},
        CannedCase{"F1AmtorWithoutHisCallGivesTheCode", kAmtor, "", "", dorv::SendHisCallDeMyCall,
                   "<CR><LF>QRZ DE K1ABC (KABC) "},
        CannedCase{"F3", kBaudot, "", "JOHN", dorv::SendHisName, " JOHN "},
        CannedCase{"F3WithoutANameBeeps", kBaudot, "K9XYZ", "", dorv::SendHisName, "", true},
        CannedCase{"F3OutsideATransmitModeBeeps", kAuto, "", "JOHN", dorv::SendHisName, "", true},
        CannedCase{"CqRtty", kBaudot, "K9XYZ", "", dorv::SendPlainCq,
                   "     " + Times3(kRttyCqLine) + "  K K K<CR><LF><TAB>"},
        CannedCase{"CqCwOnceEndingInKWithoutTab", kCw, "", "", dorv::SendPlainCq,
                   std::string(kRttyCqLine) + "K<CR><LF>"},
        CannedCase{"CqAscii", kAscii, "", "", dorv::SendPlainCq,
                   Times3(kRttyCqLine) + "  K K K<CR><LF><TAB>"},
        CannedCase{"CqAmtorAfterTheFecOpening", kAmtor, "", "", dorv::SendPlainCq,
                   "<ESC>B" + Times3(kAmtorCqLine) + "<CR><LF>SELCAL: KABC  K K K<CR><LF><TAB>"},
        CannedCase{"CqDxAmtor", kAmtor, "", "", dorv::SendDxCq,
                   "<ESC>B" + Times3(kAmtorDxLine) + "<CR><LF>SELCAL: KABC  K K K<CR><LF><TAB>"},
        CannedCase{"CqDxRtty", kBaudot, "", "", dorv::SendDxCq,
                   "     " + Times3("<CR><LF>CQ DX  CQ DX  CQ DX  DE  K1ABC  K1ABC  K1ABC ") +
                       "  K K K<CR><LF><TAB>"},
        CannedCase{"CqOutsideATransmitModeBeeps", kAuto, "", "", dorv::SendPlainCq, "", true},
        CannedCase{"CallUpRtty", kBaudot, "K9XYZ", "", dorv::SendInitialCallUp,
                   "     <CR><LF>K9XYZ DE K1ABC K1ABC K1ABC K K K<CR><LF><TAB>"},
        CannedCase{"CallUpAmtor", kAmtor, "K9XYZ", "", dorv::SendInitialCallUp,
                   "<ESC>B<CR><LF>K9XYZ DE K1ABC K1ABC (KABC) K K K<CR><LF><TAB>"},
        CannedCase{"CallUpCwWithoutHisCall", kCw, "", "", dorv::SendInitialCallUp,
                   "<CR><LF>QRZ DE K1ABC K<CR><LF>"}),
    [](const ::testing::TestParamInfo<CannedCase>& info) { return std::string(info.param.name); });

TEST(CannedTextWarningTest, NothingGoesOutWithoutTheStationCallOrForAnAmtorCqTheCode) {
  struct {
    const char* call;
    const char* code;
    void (*operation)();
    const char* warning;
  } cases[] = {
      {"", "KABC", dorv::SendHisCallDeMyCall, "WARNING - Station Call Not Set"},
      {"", "KABC", dorv::SendInitialCallUp, "WARNING - Station Call Not Set"},
      {"K1ABC", "", dorv::SendPlainCq, "WARNING - ARQ Code Not Set"},
  };
  for (const auto& c : cases) {
    harness::Pc pc;
    bool done = false;
    dorv777_test::StartBody(pc, [&] {
      linktest::StartLikeTheProgram();
      cannedtest::SetStation(kAmtor);
      dorv::Settings().StationCall = c.call;
      dorv::Settings().ArqCode = c.code;
      c.operation();
      cannedtest::DrainTypeAhead();
      done = true;
    });
    pc.RunMs(500);
    EXPECT_TRUE(pc.ScreenContains(c.warning)) << c.warning;
    ASSERT_TRUE(pc.RunUntil([&] { return done; }, 10'000'000));
    EXPECT_EQ(OnLine(pc), "") << c.warning;
  }
}

TEST(CannedTextContactTest, ACqStartsANewContactAndACallUpKeepsIt) {
  harness::Pc pc;
  linktest::RunScenario(pc, [] {
    cannedtest::SetStation(kBaudot);
    dorv::contact().HisCall = "K9XYZ";
    dorv::contact().HisName = "JOHN";
    dorv::SendInitialCallUp();
    EXPECT_EQ(dorv::contact().HisCall.view(), "K9XYZ");
    dorv::SendPlainCq();
    EXPECT_TRUE(dorv::contact().HisCall.empty());
    EXPECT_TRUE(dorv::contact().HisName.empty());
  });
}

// His call and name typed on row 25.
class ContactEntryTest : public ::testing::Test {
 protected:
  void Start(void (*entry)()) {
    dorv777_test::StartBody(pc_, [this, entry] {
      dorv::contact().HisCall = "K9XYZ";
      dorv::contact().HisName = "JOHN";
      dorv::contact().HisArqCode = "KXYZ";
      entry();
      done_ = true;
    });
    pc_.RunMs(50);
  }
  void Finish() {
    ASSERT_TRUE(pc_.RunUntil([&] { return done_; }, 1'000'000));
  }
  harness::Pc pc_;
  bool done_ = false;
};

TEST_F(ContactEntryTest, ANewCallGetsItsCodeAndTheStatusRowShowsIt) {
  Start(dorv::EnterHisCall);
  EXPECT_EQ(pc_.Row(25).substr(24, 30), " Enter His Call: K9XYZ        ");
  pc_.Del();
  pc_.Type("dl2xyz");
  pc_.Enter();
  Finish();
  EXPECT_EQ(dorv::contact().HisCall.view(), "DL2XYZ");
  EXPECT_EQ(dorv::contact().HisArqCode.str(), dorv::DeriveSelcal("DL2XYZ"));
  EXPECT_EQ(dorv::contact().HisName.view(), "JOHN");
  EXPECT_NE(pc_.Row(16).find("DL2XYZ"), std::string::npos) << pc_.Row(16);
}

TEST_F(ContactEntryTest, AnEmptiedCallEmptiesTheName) {
  Start(dorv::EnterHisCall);
  pc_.Del();
  pc_.Enter();
  Finish();
  EXPECT_TRUE(dorv::contact().HisCall.empty());
  EXPECT_TRUE(dorv::contact().HisName.empty());
  EXPECT_TRUE(dorv::contact().HisArqCode.empty());
}

TEST_F(ContactEntryTest, EscInTheNameEntryChangesNothing) {
  Start(dorv::EnterHisName);
  EXPECT_EQ(pc_.Row(25).substr(24, 30), " Enter His Name: JOHN         ");
  pc_.Type("ny");
  pc_.Esc();
  Finish();
  EXPECT_EQ(dorv::contact().HisName.view(), "JOHN");
  EXPECT_EQ(dorv::contact().HisCall.view(), "K9XYZ");
}

}  // namespace
