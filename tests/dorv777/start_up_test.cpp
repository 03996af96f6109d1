// DORV777 from start to end, run whole on the scripted PC.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dorv777/exit_handler.h"
#include "pc/rt/exit.h"
#include "pc/rt/host_notice.h"
#include "tests/dorv777/core_test_support.h"
#include "tests/dorv777/program_under_test.h"

namespace {

using harness::Pc;

constexpr uint64_t kSignOnDone_ms = 4000;    // the title is drawn after about 3.1 s
constexpr uint64_t kStartUpDone_ms = 12000;  // the unit's initialisation included
constexpr uint64_t kBeepDone_ms = 300;       // the warning's error beep takes 150 ms

const std::string kEndLine = "\r\n<<< End of DORV-777 >>>\r\n";
// The space before the line end belongs to the text: where there is a reason, it follows there, as
// in the test of the missing port.
const std::string kAbortLine = "\r\n\a*** ERROR: DORV-777 Aborted \r\n";

// With this file on the drive the start goes from the sign-on to the main screen without the
// warning screen. Tests of the warning leave it out.
void WriteCfg(Pc& pc) {
  pc.WriteFile("DORV777.CFG", coretest::StationCfg());
}

TEST(StartUpTest, SignOnWarningAndMainScreenInOrder) {
  Pc pc;
  pc.Start(&dorv::DorvMain);
  pc.RunMs(kSignOnDone_ms);
  EXPECT_SCREEN_DUMP(pc, "dumps/sign_on.txt");
  EXPECT_FALSE(pc.cursor_visible());
  const config::ConfigSettings& cfg = dorv::ConfigBlock.Settings;
  // A text attribute holds the background in its high four bits and the foreground in the low
  // ones. The expected values are built from the block, so the test follows a change of the
  // shipped colours.
  const auto title = static_cast<uint8_t>(cfg.SubMenuBackground << 4 | cfg.OverallBackground);
  EXPECT_EQ(pc.Attr(10, 6), title) << "block letters are blank cells in the title colours";
  EXPECT_TRUE(::harness::DumpMatchesFile(pc.ScreenAttributes(),
                                         HARNESS_FILE_BESIDE_TEST("dumps/sign_on_attributes.txt")));
  // A cell is the attribute in the high byte and the character code in the low one, so this checks
  // both at once.
  EXPECT_EQ(pc.Cell(42, 7), (title << 8) | 223) << "the dash is a row of upper-half blocks";
  EXPECT_EQ(pc.Attr(29, 21), 0x80 | cfg.OverallBackground << 4 | cfg.MainMenuBackground)
      << "\"on\" blinks";
  int ticks = 0;
  for (const pc::ToneChange& t : pc.tones()) ticks += t.hz == 100 ? 1 : 0;
  EXPECT_EQ(ticks, 8) << "a tick before each of D O R V - 7 7 7";
  EXPECT_TRUE(pc.line().sent().empty()) << "the port is opened only after the sign-on";

  // Taken after the sign-on, so its eight ticks are left out when the warning's beep is counted.
  const std::size_t tones_before = pc.tones().size();
  pc.Enter();
  pc.RunMs(kBeepDone_ms);
  EXPECT_SCREEN_DUMP(pc, "dumps/setup_warning.txt");
  EXPECT_EQ(coretest::ErrorBeepsSince(pc, tones_before), 1);
  EXPECT_EQ(pc.Attr(36, 5) & 0x80, 0x80) << "WARNING blinks";
  // Same row, other column: the top attribute bit must be set for the word alone, not for the
  // whole line.
  EXPECT_EQ(pc.Attr(32, 5) & 0x80, 0) << "the arrows do not";
  EXPECT_TRUE(pc.line().sent().empty());

  pc.Key(harness::key::Char('c'));
  pc.RunMs(kStartUpDone_ms);
  EXPECT_TRUE(pc.ScreenContains("WARNING - Station Call Not Set"))
      << "the defaults are in force: no station call";
  pc.RunMs(4000);
  ASSERT_FALSE(pc.finished());
  EXPECT_SCREEN_DUMP(pc, "dumps/main_screen.txt");
  EXPECT_TRUE(pc.line().dtr());
  EXPECT_TRUE(pc.line().rts());
  EXPECT_EQ(pc.line().settings().baud, 1200u);
  EXPECT_FALSE(pc.line().sent().empty()) << "the unit was initialised";
}

TEST(StartUpTest, SignOnWelcomesTheStationCallAndWaitsForAButtonRelease) {
  Pc pc;
  WriteCfg(pc);
  pc.Start(&dorv::DorvMain);
  pc.RunMs(kSignOnDone_ms);
  // "Welcome DL1ABC", 14 characters, from column 40 - 13 div 2.
  EXPECT_EQ(pc.Row(25), std::string(33, ' ') + "Welcome DL1ABC" + std::string(33, ' '));
  pc.MouseButtons(1);
  pc.RunMs(100);
  EXPECT_TRUE(pc.ScreenContains("then press any key")) << "a held button is no answer";
  // The release is what answers. Were the press enough, the release would still be to come when
  // the next screen is up.
  pc.MouseButtons(0);
  pc.RunMs(kStartUpDone_ms);
  EXPECT_TRUE(pc.ScreenContains(" DORV-777 "));
  EXPECT_FALSE(pc.ScreenContains("then press any key"));
}

TEST(StartUpTest, AltQAndYEndsWithTheEndLineAndExitCodeZero) {
  Pc pc;
  WriteCfg(pc);
  dorv777_test::StartToMainLoop(pc);
  ASSERT_FALSE(pc.finished());
  pc.Alt('q');
  pc.RunMs(kBeepDone_ms);
  pc.Type("Y");
  // RunToEnd takes its limit in microseconds, unlike RunMs: the program has 5 seconds to end.
  ASSERT_TRUE(pc.RunToEnd(5'000'000));
  EXPECT_EQ(pc.exit_code(), 0);
  EXPECT_EQ(pc.ConsoleOutput(), kEndLine);
  EXPECT_FALSE(pc.line().dtr()) << "the port is closed";
}

// The host's notices (a serial device gone, back, not taken back) come on the message
// line while the main loop waits, each for 3 seconds with one error beep, and never take
// the keyboard: every key typed meanwhile acts at once, and none beeps.
TEST(StartUpTest, HostNoticeShowsWhileTheKeysGoOn) {
  Pc pc;
  WriteCfg(pc);
  dorv777_test::StartToMainLoop(pc);
  const std::string bottom = pc.Row(25);
  const std::size_t tones_before = pc.tones().size();
  pc::rt::PostPortNotice(1, "/dev/ttyUSB0", false);
  pc.RunMs(100);
  EXPECT_NE(pc.Row(25).find("COM1 device went away: /dev/ttyUSB0"), std::string::npos)
      << pc.Row(25);
  const std::string typed = "CQ CQ DE DL1ABC PSE K";
  for (char c : typed) {
    pc.Type(std::string(1, c));
    pc.RunMs(60);
  }
  EXPECT_NE(pc.Row(17).find(typed), std::string::npos)
      << "typed while the notice shows: " << pc.Row(17);
  EXPECT_EQ(coretest::ErrorBeepsSince(pc, tones_before), 1) << "the notice's beep only";
  pc.RunMs(1800);  // 3.1 s since the notice came
  EXPECT_EQ(pc.Row(25), bottom) << "the frame's edge is back after 3 s";
  EXPECT_FALSE(pc.finished());
}

// Quick re-plugs: only the port's latest state is shown, each new one at once, and the
// line is clear 3 s after the last instead of after a queue of notices.
TEST(StartUpTest, TheLatestStateOfAPortReplacesItsNotice) {
  Pc pc;
  WriteCfg(pc);
  dorv777_test::StartToMainLoop(pc);
  const std::string bottom = pc.Row(25);
  for (int replug = 0; replug < 5; ++replug) {
    pc::rt::PostPortNotice(1, "/dev/ttyUSB0", false);
    pc.RunMs(300);
    EXPECT_NE(pc.Row(25).find("COM1 device went away"), std::string::npos) << pc.Row(25);
    pc::rt::PostPortNotice(1, "/dev/ttyUSB0", true);
    pc.RunMs(300);
    EXPECT_NE(pc.Row(25).find("COM1 device is back: /dev/ttyUSB0"), std::string::npos)
        << pc.Row(25);
    EXPECT_EQ(pc.Row(25).find("went away"), std::string::npos) << "left over: " << pc.Row(25);
  }
  pc.RunMs(3100);
  EXPECT_EQ(pc.Row(25), bottom);
  // Both posted before the main loop looks: the later one alone is shown.
  pc::rt::PostPortNotice(1, "/dev/ttyUSB0", false);
  pc::rt::PostPortRefusal(1, "/dev/pts/6", "a closed pty is gone");
  pc.RunMs(100);
  EXPECT_NE(pc.Row(25).find("COM1 not reopened, a closed pty is gone: /dev/pts/6"),
            std::string::npos)
      << pc.Row(25);
  pc.RunMs(3100);
  EXPECT_EQ(pc.Row(25), bottom) << "the gone notice did not follow";
}

// Notices of two ports are both shown, one after the other; one whose path does not fit
// the line loses the start of the path.
TEST(StartUpTest, NoticesOfTwoPortsFollowEachOtherAndLongPathsKeepTheirEnd) {
  Pc pc;
  WriteCfg(pc);
  dorv777_test::StartToMainLoop(pc);
  const std::string by_id = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
  pc::rt::PostPortNotice(1, by_id, false);
  pc::rt::PostPortNotice(2, "/dev/ttyUSB1", false);
  pc.RunMs(100);
  EXPECT_NE(pc.Row(25).find(
                "COM1 device went away: ...by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"),
            std::string::npos)
      << pc.Row(25);
  pc.RunMs(3100);
  EXPECT_NE(pc.Row(25).find("COM2 device went away: /dev/ttyUSB1"), std::string::npos)
      << pc.Row(25);
}

// The unit's line unplugged and plugged back while the program runs: both told on the
// message line, what is sent meanwhile lost, and afterwards the line works again with
// its settings; the program runs on and ends as ever.
TEST(StartUpTest, UnpluggedLineIsToldAndTheProgramRunsOn) {
  Pc pc;
  WriteCfg(pc);
  dorv777_test::StartToMainLoop(pc);
  // Kept to show that the re-plugged line is set up as before, without the program being
  // restarted.
  const pc::LineSettings settings = pc.line().settings();
  pc.UnplugLine(1, "/dev/ttyUSB0");
  pc.RunMs(1100);
  EXPECT_NE(pc.Row(25).find("COM1 device went away: /dev/ttyUSB0"), std::string::npos);
  // Lets the notice run out first, so that F2 meets the main loop and not a message on show.
  pc.RunMs(3000);
  const size_t sent_before = pc.line().sent().size();
  pc.F(2);  // transmit: its commands are lost on the unplugged line
  pc.RunMs(2000);
  EXPECT_EQ(pc.line().sent().size(), sent_before);
  pc.PlugLine(1, "/dev/ttyUSB0");
  pc.RunMs(1100);
  EXPECT_NE(pc.Row(25).find("COM1 device is back: /dev/ttyUSB0"), std::string::npos);
  pc.RunMs(3000);
  // The same key as before, now with the line back: commands must go out again. The text injected
  // below then checks the other direction.
  pc.F(2);
  pc.RunMs(2000);
  EXPECT_GT(pc.line().sent().size(), sent_before) << "nothing sent after the re-plug";
  EXPECT_EQ(pc.line().settings(), settings);
  pc.line().Inject("CQ CQ DE K1XYZ\n");
  pc.RunMs(1000);
  EXPECT_TRUE(pc.ScreenContains("CQ CQ DE K1XYZ"));
  pc.Alt('q');
  pc.RunMs(kBeepDone_ms);
  pc.Type("Y");
  ASSERT_TRUE(pc.RunToEnd(5'000'000));
  EXPECT_EQ(pc.exit_code(), 0);
}

TEST(StartUpTest, EnterAloneInTheExitBoxKeepsRunning) {
  Pc pc;
  WriteCfg(pc);
  dorv777_test::StartToMainLoop(pc);
  std::vector<std::string> before;
  // The exit box covers part of these rows. They are saved as index 0 for row 17 up to index 8 for
  // row 25, which is why the comparison subtracts 17.
  for (int row = 17; row <= 25; ++row) before.push_back(pc.Row(row));
  pc.Alt('x');
  pc.RunMs(100);
  EXPECT_TRUE(pc.ScreenContains("Exit Program  (Y/N)?"));
  // Enter alone means No here, whereas in the log question of Del it means Yes.
  pc.Enter();
  pc.RunMs(2000);
  EXPECT_FALSE(pc.finished());
  EXPECT_FALSE(pc.ScreenContains("Exit Program"));
  for (int row = 17; row <= 25; ++row) {
    EXPECT_EQ(pc.Row(row), before[static_cast<std::size_t>(row - 17)])
        << "row " << row << " is back";
  }
  // The end line is written on leaving, so an empty console is a further sign that the program
  // never began to end.
  EXPECT_EQ(pc.ConsoleOutput(), "");
}

TEST(StartUpTest, MissingTonoPortEndsWith255BeforeTheMainScreen) {
  // Comes before the Pc, so the changed port number is put back after the machine is gone and
  // later tests start with the shipped one.
  coretest::ConfigBlockGuard guard;
  dorv::ConfigBlock.Settings.TonoPort = 3;
  harness::Options options;
  // The entries stand for COM1 to COM4, so the port 3 set above is the first one missing.
  options.com_present = {true, true, false, false};
  Pc pc(options);
  // Without the set-up file the Enter below would lead to the warning screen and not to the
  // opening of the port.
  WriteCfg(pc);
  pc.Start(&dorv::DorvMain);
  pc.RunMs(kSignOnDone_ms);
  ASSERT_FALSE(pc.finished()) << "the sign-on comes before the port";
  pc.Enter();
  // The limit is 50 ms, far too short for the unit's initialisation, so a program that went on
  // regardless would fail here.
  ASSERT_TRUE(pc.RunToEnd(50'000)) << "the program ends at once, without the main screen";
  EXPECT_EQ(pc.exit_code(), 255);
  EXPECT_EQ(pc.ConsoleOutput(),
            "\r\n\a*** ERROR: DORV-777 Aborted - COM3 hardware not detected\r\n");
  // The ports that do exist must stay untouched: no other port is taken in place of the missing
  // one.
  EXPECT_TRUE(pc.line(1).sent().empty());
  EXPECT_TRUE(pc.line(2).sent().empty());
  for (const auto& change : pc.line(1).control_changes()) {
    EXPECT_FALSE(change.dtr || change.rts) << "DTR and RTS stay off";
  }
}

// The error is raised from inside the sending of a byte, when the port is already open. The exit
// handler must therefore both print its line, ahead of the run-time's own, and close the port; the
// error number becomes the exit code.
TEST(StartUpTest, RunTimeErrorEndsWithTheAbortLineThenTheRunTimesLine) {
  Pc pc;
  WriteCfg(pc);
  // The first byte to the unit meets a range check error in the middle of start-up.
  pc.line().on_transmit = [](uint64_t, uint8_t) { pc::rt::RunError(201); };
  pc.Start(&dorv::DorvMain);
  pc.RunMs(kSignOnDone_ms);
  pc.Enter();
  ASSERT_TRUE(pc.RunToEnd(kStartUpDone_ms * 1000));
  EXPECT_EQ(pc.exit_code(), 201);
  EXPECT_EQ(pc.ConsoleOutput(), kAbortLine + "Runtime error 201: Range check error.\r\n");
  EXPECT_FALSE(pc.line().dtr()) << "the exit handler closed the port";
}

TEST(StartUpTest, EscOnTheWarningScreenEndsWithExitCodeTwo) {
  Pc pc;
  // No set-up file is written, which is what brings up the warning after the Enter.
  pc.Start(&dorv::DorvMain);
  pc.RunMs(kSignOnDone_ms);
  pc.Enter();
  pc.RunMs(kBeepDone_ms);
  ASSERT_TRUE(pc.ScreenContains("<<< WARNING >>>"));
  pc.Esc();
  ASSERT_TRUE(pc.RunToEnd(1'000'000));
  EXPECT_EQ(pc.exit_code(), dorv::ExitDeclined);
  EXPECT_EQ(pc.ConsoleOutput(), kAbortLine);
  // Declining comes before the port is used, so the unit must not have received a byte.
  EXPECT_TRUE(pc.line().sent().empty());
}

// The warning screen's mouse answers: the left button alone ends the program, the right
// one (or both) continues; moving the mouse is no answer.
TEST(StartUpTest, MouseOnTheWarningScreen) {
  struct Case {
    // The buttons as a bit mask: 1 is the left, 2 the right, 3 both. Case 3 shows that the left
    // button ends the program only when the right one is not held with it.
    uint16_t held;
    bool ends;
  };
  for (const Case c : {Case{1, true}, Case{2, false}, Case{3, false}}) {
    SCOPED_TRACE("buttons " + std::to_string(c.held));
    Pc pc;
    pc.Start(&dorv::DorvMain);
    pc.RunMs(kSignOnDone_ms);
    pc.Enter();
    pc.RunMs(kBeepDone_ms);
    // The movement comes first and on its own, so that an answer to it could not be mistaken for
    // one to the button.
    pc.MouseMove(0, 200);
    pc.RunMs(kBeepDone_ms);
    ASSERT_TRUE(pc.ScreenContains("<<< WARNING >>>")) << "movement does not answer";
    pc.MouseButtons(c.held);
    pc.RunMs(50);
    ASSERT_TRUE(pc.ScreenContains("<<< WARNING >>>")) << "nothing happens while held";
    pc.MouseButtons(0);
    // Long enough for both outcomes: the continuing cases need the time to reach the main screen,
    // and an ended program just stays finished.
    pc.RunMs(kStartUpDone_ms);
    EXPECT_EQ(pc.finished(), c.ends);
    if (c.ends) {
      EXPECT_EQ(pc.exit_code(), dorv::ExitDeclined);
    } else {
      EXPECT_TRUE(pc.ScreenContains(" DORV-777 "));
      EXPECT_FALSE(pc.ScreenContains("<<< WARNING >>>"));
    }
  }
}

// On a monochrome display the black-and-white preset replaces the colours; the next run
// on a colour display has the block's own colours again.
TEST(StartUpTest, MonochromeDisplayUsesTheBlackAndWhitePreset) {
  {
    // The inner scope ends the first machine before the second starts. The configuration block is
    // global and outlives it, and no guard restores it here, so the second run shows that the
    // program itself brings the colours back.
    harness::Options options;
    options.adapter = pc::Adapter::kMda;
    Pc pc(options);
    WriteCfg(pc);
    dorv777_test::StartToMainLoop(pc);
    const config::ConfigSettings& cfg = dorv::ConfigBlock.Settings;
    // The presets differ at both places checked: MainMenuBackground is 5 in colour and 7 in black
    // and white, MessageForeground 14 and 15. A preset left in force would therefore be noticed in
    // the second run.
    EXPECT_EQ(cfg.MainMenuBackground, config::BwScheme[1]);
    EXPECT_EQ(cfg.MessageForeground, config::BwScheme[6]);
    EXPECT_EQ(cfg.TonoPort, 1) << "the port still comes from the block";
    EXPECT_EQ(pc.Attr(0, 0), config::BwScheme[1]) << "frame in MainMenuBackground on black";
  }
  Pc pc;
  WriteCfg(pc);
  dorv777_test::StartToMainLoop(pc);
  EXPECT_EQ(dorv::ConfigBlock.Settings.MainMenuBackground, config::ColorScheme[1]);
  EXPECT_EQ(dorv::ConfigBlock.Settings.MessageForeground, config::ColorScheme[6]);
}

}  // namespace
