// The scripted virtual PC for tests: boots the virtual PC on virtual time with a
// scripted keyboard, mouse, serial peers, printer and temporary drives, runs a program's
// real main, and lets a test press keys, advance time and read the screen (text and
// attributes), the bytes on the line, the speaker's tones and the files.
//
// Lockstep: Start() puts the program on a thread of its own, but only one of the program
// and the test ever runs. Run(us) lets the program go on until it wants to wait past
// now + us of virtual time; then it is parked and the test goes on. While the program is
// parked the test may read the screen, press keys and inject line bytes freely (the
// input helpers tell the machine to look again). Time moves only in Run(), or by the
// bus cycles the program spends itself; nothing reads the host clock.
//
// Without Start() the booted machine is the test's own: code called on the test thread
// (BIOS, DOS, device calls) uses it directly, and Run() just advances the clock,
// servicing interrupts on the way. While a started program is parked, the test thread
// may call what does not wait; a wait there past the program's time throws
// std::logic_error (time is the program's to spend, through Run()).
//
// One Pc exists at a time (the machine is a single one). The destructor ends a program
// that has not finished by making its parked thread unwind through the exit chain.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "pc/boot/pc.h"
#include "pc/hw/waiting_keys.h"
#include "pc/machine/virtual_clock.h"

namespace harness {

struct Options {
  pc::Adapter adapter = pc::Adapter::kVga;
  // Which serial ports have a UART; each present port gets a ScriptedLine.
  std::array<bool, 4> com_present{true, false, false, false};
  // A line of the test's own for a present port instead of the ScriptedLine (for
  // instance the unit stand-in); the harness does not own it.
  std::array<pc::SerialLine*, 4> com_line{};
  // The IRQ line each port's UART is wired to, and what the host has behind each port.
  std::array<int, 4> com_irq = pc::kComIrq;
  std::array<std::string, 4> com_name{};
  bool mouse = true;
  bool printer = false;   // a PrinterCapture on LPT1
  bool printer2 = false;  // and on LPT2
  // A printer of the test's own on LPT1 or LPT2 instead (for instance the host's printer
  // on the virtual clock); the harness does not own it.
  std::array<pc::PrinterSink*, 2> lpt_sink{};
  pc::DateTime start_time{1991, 1, 1, 2 /*Tuesday*/, 12, 0, 0, 0};
  std::map<std::string, std::string> environment;
  // Drives besides C: that get a temporary directory of their own (e.g. 'A').
  std::vector<char> extra_drives;
};

// Key words as the BIOS keyboard buffer holds them: scan code high, character low.
// Extended keys have character 0.
namespace key {
constexpr uint16_t Make(uint8_t scan, uint8_t ch) {
  return static_cast<uint16_t>(scan << 8 | ch);
}
inline constexpr uint16_t kEnter = 0x1C0D, kEsc = 0x011B, kBackspace = 0x0E08, kTab = 0x0F09,
                          kUp = 0x4800, kDown = 0x5000, kLeft = 0x4B00, kRight = 0x4D00,
                          kPgUp = 0x4900, kPgDn = 0x5100, kHome = 0x4700, kEnd = 0x4F00,
                          kIns = 0x5200, kDel = 0x5300, kCtrlNul = 0x0300 /*Ctrl-2*/,
                          kCtrlPgUp = 0x8400, kCtrlPgDn = 0x7600, kCtrlHome = 0x7700,
                          kCtrlEnd = 0x7500, kCtrlLeft = 0x7300, kCtrlRight = 0x7400;
// F1-F12, and with Shift, Ctrl and Alt (n = 1..12).
uint16_t F(int n);
uint16_t ShiftF(int n);
uint16_t CtrlF(int n);
uint16_t AltF(int n);
// Alt with a letter or digit; Ctrl with a letter (character 1-26).
uint16_t Alt(char c);
uint16_t Ctrl(char c);
// A printable character (32-126) with its US keyboard scan code; CR or LF gives Enter,
// TAB Tab, BS Backspace, ESC Esc.
uint16_t Char(char c);
}  // namespace key

// The far end of a serial cable, scripted by the test.
class ScriptedLine : public pc::SerialLine {
 public:
  struct Sent {
    uint64_t at_us = 0;
    uint8_t byte = 0;
    bool operator==(const Sent&) const = default;
  };
  struct ControlChange {
    uint64_t at_us = 0;
    bool dtr = false;
    bool rts = false;
  };

  explicit ScriptedLine(pc::VirtualClock* clock) : clock_(clock) {}

  // What the PC has sent, with the time each byte left the UART.
  const std::vector<Sent>& sent() const { return sent_; }
  std::string SentBytes() const;
  void ClearSent() { sent_.clear(); }
  // Called for every byte the PC sends (a peer that answers).
  std::function<void(uint64_t at_us, uint8_t byte)> on_transmit;

  // Bytes that reach the UART from now on (the UART takes one per character time).
  void Inject(std::string_view bytes);
  // Bytes that reach the UART from at_us on.
  void InjectAt(uint64_t at_us, std::string_view bytes);
  // One byte received with a line error.
  void InjectError(uint8_t byte, bool parity_error, bool framing_error,
                   bool break_detected = false);
  // Bytes injected but not yet taken by the UART.
  size_t pending() const { return rx_.size(); }

  // Modem lines the peer drives: CTS, DSR and DCD on, RI off by default (a unit that is
  // switched on and ready). The At forms change the line at a later time.
  void SetCts(bool on);
  void SetDsr(bool on);
  void SetDcd(bool on);
  void SetRi(bool on);
  void SetCtsAt(uint64_t at_us, bool on);

  // The device unplugged: the line goes quiet as a host tty that went away does (nothing
  // received, sent bytes lost, the modem lines off) until it is plugged back, when the
  // peer's modem lines are as they were. Pc::UnplugLine also tells the program.
  void Unplug();
  void Plug();
  bool plugged() const { return plugged_; }

  // What the PC set last.
  bool dtr() const { return dtr_; }
  bool rts() const { return rts_; }
  const pc::LineSettings& settings() const { return settings_; }
  const std::vector<ControlChange>& control_changes() const { return control_changes_; }

  // pc::SerialLine
  void Configure(const pc::LineSettings& settings) override { settings_ = settings; }
  void SetControl(bool dtr, bool rts) override;
  pc::ModemLines Modem() const override { return plugged_ ? modem_ : pc::ModemLines{}; }
  bool Receive(uint64_t now_us, pc::RxByte& out) override;
  void Transmit(uint64_t now_us, uint8_t byte) override;
  void Advance(uint64_t now_us) override;
  uint64_t NextEventUs() const override;

 private:
  struct Arrival {
    uint64_t at_us = 0;
    pc::RxByte byte;
  };
  struct CtsChange {
    uint64_t at_us = 0;
    bool on = false;
  };
  void Changed();

  pc::VirtualClock* clock_;
  std::vector<Sent> sent_;
  std::deque<Arrival> rx_;
  std::deque<CtsChange> cts_changes_;  // in time order
  pc::ModemLines modem_{true, true, false, true};
  bool plugged_ = true;
  bool dtr_ = false;
  bool rts_ = false;
  pc::LineSettings settings_;
  std::vector<ControlChange> control_changes_;
};

// A printer on a parallel port that keeps what it printed.
class PrinterCapture : public pc::PrinterSink {
 public:
  const std::string& bytes() const { return bytes_; }
  void Clear() { bytes_.clear(); }
  // Status bits the printer reports (default not busy and selected).
  void SetStatus(uint8_t status) { status_ = status; }
  // A printer that does not take bytes: every print times out.
  void SetAccepting(bool accepting) { accepting_ = accepting; }

  // How often the printer was initialised (the end of a print job).
  int jobs_ended() const { return jobs_ended_; }

  uint8_t Status() override { return status_; }
  bool Print(uint8_t byte) override;
  void EndJob() override { ++jobs_ended_; }

 private:
  std::string bytes_;
  int jobs_ended_ = 0;
  uint8_t status_ = pc::kPrnNotBusy | pc::kPrnSelected;
  bool accepting_ = true;
};

// Standard output, error and input of the virtual PC, and child program runs.
class ConsoleCapture : public pc::ConsoleHost {
 public:
  std::string out;  // handles 1 and 2 in order
  std::string err;  // handle 2 alone
  std::deque<std::string> stdin_lines;
  int child_runs = 0;

  void WriteStdout(std::string_view bytes) override { out.append(bytes); }
  void WriteStderr(std::string_view bytes) override;
  bool ReadStdinLine(std::string& line) override;
  void SuspendForChild() override { ++child_runs; }
  void ResumeAfterChild() override {}
};

class Pc {
 public:
  explicit Pc(Options options = {});
  ~Pc();
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;

  // The ScriptedLine of COM1-COM4 (com 1-based); the port must be present and not given
  // a line of the test's own.
  ScriptedLine& line(int com = 1);
  // The line of COM com unplugged and plugged back, with the notices the host gives the
  // program (as the runner does for a host tty named device_path).
  void UnplugLine(int com, std::string_view device_path);
  void PlugLine(int com, std::string_view device_path);
  PrinterCapture& printer(int lpt = 1);
  ConsoleCapture& console() { return console_; }
  pc::VirtualClock& clock() { return clock_; }

  // Host directory of a drive (C: or one of extra_drives), without a trailing slash.
  std::string drive_c() const { return drive('C'); }
  std::string drive(char letter) const;
  // Files on drive C: by host name relative to its directory ("USERDATA/DORV.LOG").
  void WriteFile(const std::string& name, std::string_view bytes) const;
  std::string ReadFile(const std::string& name) const;  // empty when missing
  bool FileExists(const std::string& name) const;

  // What went to DOS standard output and error.
  std::string ConsoleOutput() const { return console_.out; }

  // --- the program
  // Runs program_main through pc::rt::RunProgram on its own thread, up to its first
  // wait (Run(0)).
  void Start(int (*program_main)());
  // Lets the program run for us of virtual time (it may finish earlier); returns when
  // the program waits past it. Without a program, advances the clock by us.
  void Run(uint64_t us);
  void RunMs(uint64_t ms) { Run(ms * 1000); }
  // Runs in steps of step_us until done() holds or max_us have passed; done()'s result.
  bool RunUntil(const std::function<bool()>& done, uint64_t max_us, uint64_t step_us = 1000);
  bool finished() const { return finished_; }
  int exit_code() const { return exit_code_; }
  // Runs until the program ends or max_us have passed; true when it ended.
  bool RunToEnd(uint64_t max_us = 60'000'000);

  // --- input (while the program is parked)
  // A key word into the BIOS keyboard buffer. Keys beyond the buffer's 15 wait in the
  // harness and enter as the program makes room, as a typist would keep typing.
  void Key(uint16_t bios_key);
  void Keys(std::initializer_list<uint16_t> bios_keys);
  void Type(std::string_view text);  // key::Char of each character
  // The same keys as text pasted into the terminal (a bracketed paste): marked as pasted,
  // and dropped, with what is still waiting of them, when the program drops the paste.
  void Paste(std::string_view text);
  void F(int n) { Key(key::F(n)); }
  void ShiftF(int n) { Key(key::ShiftF(n)); }
  void CtrlF(int n) { Key(key::CtrlF(n)); }
  void AltF(int n) { Key(key::AltF(n)); }
  void Alt(char c) { Key(key::Alt(c)); }
  void Ctrl(char c) { Key(key::Ctrl(c)); }
  void Enter() { Key(key::kEnter); }
  void Esc() { Key(key::kEsc); }
  void Backspace() { Key(key::kBackspace); }
  void Tab() { Key(key::kTab); }
  void Up() { Key(key::kUp); }
  void Down() { Key(key::kDown); }
  void Left() { Key(key::kLeft); }
  void Right() { Key(key::kRight); }
  void PgUp() { Key(key::kPgUp); }
  void PgDn() { Key(key::kPgDn); }
  void Home() { Key(key::kHome); }
  void End() { Key(key::kEnd); }
  void Ins() { Key(key::kIns); }
  void Del() { Key(key::kDel); }
  // Keys typed but not yet in the BIOS buffer.
  size_t keys_waiting() const { return pending_keys_.size(); }
  // Mouse motion in mickeys, and the buttons held (bit 0 left, 1 right, 2 middle).
  void MouseMove(int dx, int dy);
  void MouseButtons(uint16_t buttons);

  // --- observation
  // 25 lines of 80 characters, each line ending in '\n', the code page 437 glyphs as
  // UTF-8 (bytes 32-126 as themselves, byte 0 and 255 as a space; see Cp437Glyph).
  std::string ScreenText() const;
  // 25 lines of 80 attributes, two upper-case hex digits per cell (160 characters), each
  // line ending in '\n'.
  std::string ScreenAttributes() const;
  // The raw 25 x 80 characters (code page 437 bytes), no line ends.
  std::string ScreenBytes() const;
  uint16_t Cell(int col0, int row0) const;
  uint8_t Attr(int col0, int row0) const { return static_cast<uint8_t>(Cell(col0, row0) >> 8); }
  // Row row1 (1-based) as in ScreenText, without the line end.
  std::string Row(int row1) const;
  bool ScreenContains(std::string_view utf8_text) const;
  int cursor_col0() const;
  int cursor_row0() const;
  bool cursor_visible() const;
  const std::vector<pc::ToneChange>& tones() const;
  uint64_t now_us() const { return clock_.NowUs(); }
  uint64_t now_ms() const { return clock_.NowUs() / 1000; }

 private:
  class KeyFeeder;
  void Boot();
  void FeedKeys();
  void ProgramThread(int (*program_main)());
  void OnLimit();
  void ResumeProgramAndWait();
  void ReportProgramFailure();

  Options options_;
  mutable pc::VirtualClock clock_;  // NowUs() is not const on a Clock
  pc::PcConfig config_;
  std::array<std::unique_ptr<ScriptedLine>, 4> lines_;
  std::array<PrinterCapture, 2> printers_;
  ConsoleCapture console_;
  std::map<char, std::filesystem::path> drives_;
  pc::WaitingKeys pending_keys_{SIZE_MAX};
  std::unique_ptr<KeyFeeder> key_feeder_;

  // Lockstep between the test thread and the program thread.
  enum class Turn { kTest, kProgram };
  std::mutex mutex_;
  std::condition_variable turn_changed_;
  Turn turn_ = Turn::kTest;
  std::thread program_;
  std::thread::id program_thread_id_;
  bool started_ = false;
  bool finished_ = false;
  bool tearing_down_ = false;
  int teardown_parks_ = 0;
  int exit_code_ = -1;
  std::string program_failure_;
};

// The glyph of a code page 437 byte as UTF-8.
std::string_view Cp437Glyph(uint8_t byte);

// Compares a dump (ScreenText or ScreenAttributes) with the expected dump in a file. In
// the expected file '¤' matches any cell. On a difference both dumps are printed with the
// differing rows marked. With DORV_UPDATE_DUMPS=1 in the environment the file is written
// with the actual dump instead (to make or refresh expected dumps).
::testing::AssertionResult DumpMatchesFile(const std::string& actual,
                                           const std::filesystem::path& expected_file);
// The same against an expected dump in a string.
::testing::AssertionResult DumpMatches(const std::string& actual, const std::string& expected);

}  // namespace harness

// A file beside the calling test's source file.
#define HARNESS_FILE_BESIDE_TEST(name) (std::filesystem::path(__FILE__).parent_path() / (name))
#define EXPECT_SCREEN_DUMP(pc_, name) \
  EXPECT_TRUE(::harness::DumpMatchesFile((pc_).ScreenText(), HARNESS_FILE_BESIDE_TEST(name)))
