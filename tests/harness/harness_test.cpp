/*
 * Exercises the harness in two ways: small programs started on their own thread, and port, line,
 * screen and dump calls made straight from the test thread. The programs report through file-level
 * variables such as key_read and received, and through their exit codes. Those variables outlive a
 * test, so a test clears them before it starts its program, and reads them without a lock because
 * the two threads take turns. Expected times are virtual, so host speed does not affect them.
 */
#include "tests/harness/harness.h"

#include <gtest/gtest.h>

#include <fstream>

#include "pc/bios/bios.h"
#include "pc/rt/exit.h"

namespace {

using harness::Pc;

// --- a tiny program: a greeting, a key, 100 ms, and an exit code

uint16_t key_read = 0;

// Start() returns while this waits in Int16 for its key, so the greeting is already on the screen
// by then. Halt ends the program from inside the call, which is why no return follows.
int GreetAndWait() {
  const uint16_t seg = pc::devices().video.segment();
  const std::string_view hello = "Hello";
  for (size_t i = 0; i < hello.size(); ++i) {
    // A cell is two bytes, attribute high and character low: 'H' (0x48) becomes 0x1E48 at offset
    // 0, 'e' goes to offset 2.
    pc::devices().video.WriteWord(seg, static_cast<uint16_t>(2 * i),
                                  static_cast<uint16_t>(0x1E00 | static_cast<uint8_t>(hello[i])));
  }
  pc::Regs r;
  r.set_ah(0x00);
  pc::bios::Int16(r);
  key_read = r.ax;
  pc::machine().Delay(100'000);
  pc::rt::Halt(7);
}

TEST(HarnessProgram, RunsInLockstepWithTheTest) {
  key_read = 0;
  Pc pc;
  pc.Start(GreetAndWait);
  EXPECT_EQ(pc.Row(1).substr(0, 6), "Hello ");
  EXPECT_EQ(pc.Attr(0, 0), 0x1E);
  EXPECT_FALSE(pc.finished());

  // Waiting for a key, the program lets all the time go by that the test gives it.
  pc.RunMs(1000);
  EXPECT_FALSE(pc.finished());
  EXPECT_EQ(pc.now_ms(), 1000u);

  // The key word is scan code 0x2D with character 0x78, hence the 0x2D78 expected in key_read.
  pc.Key(harness::key::Char('x'));
  const uint64_t pressed_us = pc.now_us();
  pc.RunMs(50);
  EXPECT_FALSE(pc.finished()) << "the 100 ms delay ended early";
  EXPECT_EQ(key_read, 0x2D78);
  pc.RunMs(60);
  ASSERT_TRUE(pc.finished());
  EXPECT_EQ(pc.exit_code(), 7);
  // The program ended 100 ms after it read the key, give or take its few bus cycles.
  EXPECT_GE(pc.now_us(), pressed_us + 100'000);
  // The two runs offer 110 ms after the key, yet the clock must read less than 101 ms: it stays
  // where the program ended.
  EXPECT_LT(pc.now_us(), pressed_us + 101'000);
}

// A program that never ends by itself: the harness must unwind it through its exit chain.
bool exit_proc_ran = false;
pc::rt::ExitProcedure previous_exit_proc = nullptr;
// Puts the saved procedure back so that the rest of the exit chain still runs after this one.
void RecordExit() {
  exit_proc_ran = true;
  pc::rt::ExitProc() = previous_exit_proc;
}
int WaitForever() {
  previous_exit_proc = pc::rt::ExitProc();
  pc::rt::ExitProc() = RecordExit;
  for (;;) {
    pc::Regs r;
    r.set_ah(0x00);
    pc::bios::Int16(r);
  }
}

TEST(HarnessProgram, DestructorRunsTheExitChainOfAnUnfinishedProgram) {
  exit_proc_ran = false;
  {
    // The inner block makes the destructor run before exit_proc_ran is checked.
    Pc pc;
    pc.Start(WaitForever);
    pc.RunMs(10);
    EXPECT_FALSE(pc.finished());
  }
  EXPECT_TRUE(exit_proc_ran);
}

// Keys beyond the BIOS buffer's 15 wait and still arrive in order.
std::string keys_seen;
int ReadTwentyKeys() {
  for (int i = 0; i < 20; ++i) {
    pc::Regs r;
    r.set_ah(0x00);
    pc::bios::Int16(r);
    keys_seen.push_back(static_cast<char>(r.al()));
  }
  return 3;
}

TEST(HarnessProgram, TypedTextLongerThanTheKeyBufferArrivesWhole) {
  keys_seen.clear();
  Pc pc;
  pc.Type("abcdefghijklmnopqrst");
  // No program is reading yet, so 15 of the 20 keys fill the BIOS buffer and 5 stay in the
  // harness.
  EXPECT_EQ(pc.keys_waiting(), 5u);
  pc.Start(ReadTwentyKeys);
  ASSERT_TRUE(pc.RunToEnd(1'000'000));
  EXPECT_EQ(keys_seen, "abcdefghijklmnopqrst");
  EXPECT_EQ(pc.exit_code(), 3);
}

// --- devices driven from the test thread, with no program

constexpr uint16_t kCom1 = 0x3F8;

// Setting DLAB turns the first two registers into the divisor latch; 115200 / 96 gives 1200 baud.
// The second LCR write also clears DLAB, without which later accesses to offset 0 would reach the
// divisor instead of the data registers.
void SetUpCom1At1200Baud8N1() {
  constexpr uint16_t kDivisor1200 = 96;
  pc::Out(kCom1 + pc::kUartLcr, pc::kLcrDlab);
  pc::Out(kCom1 + 0, kDivisor1200 & 0xFF);
  pc::Out(kCom1 + 1, kDivisor1200 >> 8);
  pc::Out(kCom1 + pc::kUartLcr, 0x03);  // 8 data bits, no parity, 1 stop bit
  pc::Out(kCom1 + pc::kUartMcr, pc::kMcrDtr | pc::kMcrRts);
}

TEST(HarnessLine, InjectedBytesReachTheUartAndSettingsReachTheLine) {
  Pc pc;
  SetUpCom1At1200Baud8N1();
  EXPECT_EQ(pc.line().settings(), (pc::LineSettings{1200, 8, pc::Parity::kNone, 1}));
  EXPECT_TRUE(pc.line().dtr());
  EXPECT_TRUE(pc.line().rts());

  pc.line().Inject("AB");
  pc.RunMs(1);
  ASSERT_NE(pc::In(kCom1 + pc::kUartLsr) & pc::kLsrDataReady, 0);
  EXPECT_EQ(pc::In(kCom1 + pc::kUartRbr), 'A');
  pc.RunMs(10);  // a character time at 1200 bit/s is 8.3 ms
  ASSERT_NE(pc::In(kCom1 + pc::kUartLsr) & pc::kLsrDataReady, 0);
  EXPECT_EQ(pc::In(kCom1 + pc::kUartRbr), 'B');
  EXPECT_EQ(pc::In(kCom1 + pc::kUartLsr) & pc::kLsrDataReady, 0);
  EXPECT_EQ(pc.line().pending(), 0u);
}

TEST(HarnessLine, RecordsTransmitTimesPacedAtTheLineSpeed) {
  Pc pc;
  SetUpCom1At1200Baud8N1();
  const uint64_t char_time_us = pc::devices().uart[0].CharTimeUs();
  // A character is 10 bits with its start and stop bits, so about 8333 us at 1200 baud.
  EXPECT_NEAR(static_cast<double>(char_time_us), 10e6 / 1200, 2.0);
  for (char c : std::string_view("XYZ")) {
    // Polling needs no Run() here: the port reads spend bus cycles, which move virtual time on
    // until the transmitter has room.
    while ((pc::In(kCom1 + pc::kUartLsr) & pc::kLsrThre) == 0) {
    }
    pc::Out(kCom1 + pc::kUartThr, static_cast<uint8_t>(c));
  }
  pc.RunMs(50);
  EXPECT_EQ(pc.line().SentBytes(), "XYZ");
  const auto& sent = pc.line().sent();
  ASSERT_EQ(sent.size(), 3u);
  for (size_t i = 1; i < sent.size(); ++i) {
    const uint64_t gap_us = sent[i].at_us - sent[i - 1].at_us;
    EXPECT_GE(gap_us, char_time_us);
    EXPECT_LE(gap_us, char_time_us + 50) << "byte " << i;
  }
}

// A program that takes the line's bytes in its receive interrupt while it idles on the
// keyboard: the injection must wake it at the bytes' time.
std::string received;
// Reads until the UART is empty, as one interrupt may stand for several bytes. Without the end of
// interrupt the controller would hold back further IRQ 4 requests.
void Com1ReceiveHandler() {
  while ((pc::In(kCom1 + pc::kUartLsr) & pc::kLsrDataReady) != 0) {
    received.push_back(static_cast<char>(pc::In(kCom1 + pc::kUartRbr)));
  }
  pc::Out(0x20, 0x20);  // end of interrupt
}
// IRQ 4 arrives at vector 0x0C (8 + 4). The handler is installed before the interrupt is opened at
// its three gates: the UART's enable register, OUT2, and bit 4 of the controller's mask. Exit code
// 5 means the bytes came intact and in order, 6 that they did not.
int WaitForOkOnTheLine() {
  SetUpCom1At1200Baud8N1();
  pc::SetVector(0x0C, Com1ReceiveHandler);
  pc::Out(kCom1 + pc::kUartIer, pc::kIerRxData);
  pc::Out(kCom1 + pc::kUartMcr, pc::kMcrDtr | pc::kMcrRts | pc::kMcrOut2);
  pc::Out(0x21, static_cast<uint8_t>(pc::In(0x21) & ~0x10));  // unmask IRQ 4
  while (received.size() < 2) {
    pc::Regs r;
    r.set_ah(0x01);
    pc::bios::Int16(r);
  }
  return received == "OK" ? 5 : 6;
}

TEST(HarnessLine, BytesInjectedWhileTheProgramIdlesInterruptIt) {
  received.clear();
  Pc pc;
  pc.Start(WaitForOkOnTheLine);
  pc.RunMs(100);
  EXPECT_FALSE(pc.finished());
  // Arrival is 50 ms ahead, so the 49 ms run below must end with nothing received.
  const uint64_t arrival_us = pc.now_us() + 50'000;
  pc.line().InjectAt(arrival_us, "OK");
  pc.RunMs(49);
  EXPECT_TRUE(received.empty());
  pc.RunMs(100);
  ASSERT_TRUE(pc.finished());
  EXPECT_EQ(pc.exit_code(), 5);
  // 'O' is taken at once from the idle line, 'K' one character time later.
  const uint64_t char_time_us = pc::devices().uart[0].CharTimeUs();
  EXPECT_GE(pc.now_us(), arrival_us + char_time_us);
  EXPECT_LT(pc.now_us(), arrival_us + char_time_us + 1000);
}

// --- keys and dumps

TEST(HarnessKeys, MatchThePcBiosScanCodes) {
  // The cases include places where the codes do not simply run on: F(12) is 0x85 + 1 = 0x86, not
  // 0x46, and '?' shares scan code 0x35 with '/' but keeps its own character 0x3F.
  struct Case {
    uint16_t key;
    uint16_t bios;
  } const cases[] = {
      {harness::key::F(1), 0x3B00},       {harness::key::F(10), 0x4400},
      {harness::key::F(12), 0x8600},      {harness::key::ShiftF(1), 0x5400},
      {harness::key::CtrlF(4), 0x6100},   {harness::key::AltF(1), 0x6800},
      {harness::key::AltF(10), 0x7100},   {harness::key::Alt('q'), 0x1000},
      {harness::key::Alt('H'), 0x2300},   {harness::key::Alt('1'), 0x7800},
      {harness::key::Ctrl('k'), 0x250B},  {harness::key::Char('A'), 0x1E41},
      {harness::key::Char('?'), 0x353F},  {harness::key::Char(' '), 0x3920},
      {harness::key::Char('\r'), 0x1C0D}, {harness::key::Char('0'), 0x0B30},
  };
  for (const auto& c : cases) EXPECT_EQ(c.key, c.bios) << std::hex << c.bios;
  EXPECT_THROW(harness::key::F(13), std::invalid_argument);
  EXPECT_THROW(harness::key::Char('\x01'), std::invalid_argument);
}

TEST(HarnessDump, WildcardCellsMatchAnythingAndDifferencesAreReported) {
  // Matching goes by character, not by byte: each '¤' is two bytes in UTF-8 but stands for one
  // cell, here a single digit.
  EXPECT_TRUE(harness::DumpMatches("╔═╗ 12:00\n", "╔═╗ ¤¤:¤¤\n"));
  const auto differ = harness::DumpMatches("ab\ncd\n", "ab\nce\n");
  ASSERT_FALSE(differ);
  EXPECT_NE(std::string(differ.message()).find("! 2|cd|"), std::string::npos) << differ.message();
  // A missing row and an extra cell both count as differences, not just changed cells.
  EXPECT_FALSE(harness::DumpMatches("ab\n", "ab\ncd\n"));
  EXPECT_FALSE(harness::DumpMatches("abc\n", "ab\n"));
}

TEST(HarnessDump, ComparesWithAFileAndFailsWhenTheFileIsMissing) {
  const auto dir = std::filesystem::temp_directory_path() / "harness-dump-test";
  std::filesystem::create_directories(dir);
  const auto file = dir / "screen.txt";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // comparison reads it.
  std::ofstream(file) << "ab\n";
  EXPECT_TRUE(harness::DumpMatchesFile("ab\n", file));
  EXPECT_FALSE(harness::DumpMatchesFile("ax\n", file));
  EXPECT_FALSE(harness::DumpMatchesFile("ab\n", dir / "missing.txt"));
  std::filesystem::remove_all(dir);
}

TEST(HarnessScreen, TextUsesCodePage437Glyphs) {
  Pc pc;
  const uint16_t seg = pc::devices().video.segment();
  pc::devices().video.WriteWord(seg, 0, 0x07C9);        // ╔
  pc::devices().video.WriteWord(seg, 2, 0x07CD);        // ═
  pc::devices().video.WriteWord(seg, 160 + 2, 0x4F41);  // A on row 2
  EXPECT_EQ(pc.Row(1).substr(0, 7), "╔═ ");
  EXPECT_EQ(pc.Row(2).substr(0, 2), " A");
  EXPECT_TRUE(pc.ScreenContains("╔═"));
  // A row of attributes is 160 digits and a line end, so index 161 starts row 2: 07 for its
  // untouched first cell, 4F for the A.
  EXPECT_EQ(pc.ScreenAttributes().substr(161, 4), "074F");
  EXPECT_EQ(pc.ScreenBytes()[80 + 1], 'A');
}

}  // namespace
