// The user's terminal as the virtual PC's display, keyboard and mouse: a host input on
// standard input.
//
// Open saves the terminal's settings and puts its input in raw mode (no echo, no
// signals: Ctrl-C is a key). StartScreen brings up the full screen (the alternate screen,
// drawn by the renderer from the terminal's description): from then on the video memory
// is drawn at every idle wait and at most every 15 ms while the program is busy, each
// frame in one write, and the mouse is reported (xterm SGR mode). While the screen is up
// a line feed is only a line feed (no ONLCR), which lets the renderer scroll with it. Typed bytes
// are decoded into PC keystrokes for the BIOS keyboard buffer (held back while it is full, so a
// paste is not lost); mouse reports move the mouse by 8 mickeys per column and 16 per
// row, as the mouse driver counts a text cell. Suspend and Resume hand the terminal to
// a child program and take it back; Close gives it back exactly as it was found.
//
// Bell rings the terminal's bell between frames (a bell moves nothing on the screen); a
// visible bell whose description pauses gets its second half as much later.
//
// A terminal that hangs up (standard input at its end) ends the program as SIGHUP does.
// Nothing of the program's data is ever written to the terminal except as drawn cells.
#pragma once

#include <termios.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/host/terminal/key_decoder.h"
#include "pc/host/terminal/screen_renderer.h"
#include "pc/hw/waiting_keys.h"
#include "pc/machine/machine.h"

namespace pc::host {

class Terminal : public HostSource {
 public:
  static constexpr uint64_t kBusyRenderIntervalUs = 15'000;
  // A terminal that does not take a frame is offered it again this often; the frames
  // meanwhile are merged into the next one.
  static constexpr uint64_t kLaggingRetryUs = 20'000;
  // Leaving the screen waits this long at most for the terminal to take the bytes.
  static constexpr int kLeaveWaitMs = 500;
  static constexpr size_t kKeyQueueLimit = 4096;

  // Looks at standard input and output; call once before anything else.
  void Open();
  // Both standard input and output are a terminal we can draw on.
  bool IsTerminal() const { return is_terminal_; }
  // Standard output is a terminal whose description cannot address the cursor (such
  // as TERM=dumb): no screen can be drawn on it, and its input is left as it is.
  bool CannotDraw() const { return cannot_draw_; }
  // Standard input is a terminal (its settings are saved and raw while we run).
  bool InputIsTerminal() const { return stdin_tty_; }
  // The terminal shows colours (8 or more).
  bool HasColours() const { return colours_ >= 8; }
  bool utf8() const { return utf8_; }

  void EnableMouse(bool on) { mouse_wanted_ = on; }
  // The full screen comes up now, or (lazily) once the video memory differs from the
  // given generation.
  void StartScreen();
  void StartScreenOnChange(uint64_t video_generation);
  bool ScreenUp() const { return screen_up_; }
  bool ScreenWasUsed() const { return screen_used_; }

  void Suspend();
  // Takes the terminal back from a child program: its foreground first, then the screen.
  void Resume();
  bool Suspended() const { return suspended_; }
  // The process is stopping (SIGTSTP): the terminal as it was found, screen left.
  void SuspendForStop();
  // The process goes on (SIGCONT): raw input again and the whole screen redrawn, since
  // whatever ran meanwhile may have drawn over it.
  void ResumeAfterContinue();
  // Gives the terminal back as Open found it.
  void Close();
  // What a fatal signal's handler may do: settings back first, then, as far as the
  // terminal takes them within a bounded wait, alternate screen left, cursor shown,
  // mouse reports off. Async-signal-safe.
  static void EmergencyRestore();
  // The non-blocking descriptor the terminal is written through (standard output's if
  // it could not be opened again), for the program's own standard output on it.
  int OutputFd() const;
  static int EmergencyOutputFd();

  // The terminal's bell: audible (bel), or visible (flash) where it has one. Nothing
  // while a child program has the terminal.
  void Bell(bool visible);

  // Draws what video memory holds now: the program's last writes, which no idle wait
  // may have drawn yet, before the screen is given back.
  void RenderNow() { Render(); }

  // The text of the screen as last drawn, rows up to the last one with something on it,
  // for the terminal's scrollback once a lazily started screen is gone.
  std::string ScreenText() const;

  int PollFd() const override;
  void Pump(uint64_t now_us) override;
  uint64_t WakeLimitUs() const override;
  void BeforeSleep(uint64_t now_us) override;

 private:
  // waited: poll's revents for standard input as the idle wait saw them, or kAskHost.
  static constexpr int kAskHost = -1;
  void ReadInput(uint64_t now_us, int waited);
  void Apply(const InputEvent& e);
  // The terminal's own suspend key (Ctrl-Z, VSUSP of the user's settings), typed: with
  // the terminal's signal keys off while we run, it stops the program as it would have.
  bool IsSuspendKey(const InputEvent& e) const;
  void FeedKeyboard();
  void MaybeRender(uint64_t now_us, bool now_or_never);
  void Render();
  void Flush();
  void Output(std::string_view bytes);
  void EndFlash();
  // Writes what the terminal has not taken yet, waiting at most wait_ms.
  void WriteUnwritten(int wait_ms);
  // The last bytes before the terminal is given back: a bounded wait, then the rest is
  // dropped.
  void LeaveBounded();
  void SetRawInput();
  void TakeForeground();
  void TakeScreenBack();
  void UpdateEmergencyBytes();
  bool ScreenSize(int& rows, int& columns) const;
  void MouseReports(bool on);

  bool opened_ = false;
  int out_fd_ = 1;  // standard output, or its terminal opened again without blocking
  std::string unwritten_;
  bool stdin_tty_ = false;
  bool is_terminal_ = false;
  bool cannot_draw_ = false;
  bool utf8_ = true;
  int colours_ = 8;
  std::string bel_ = "\a";
  std::string flash_, flash_end_;
  uint64_t flash_pause_us_ = 0;
  bool flash_end_pending_ = false;
  uint64_t flash_end_due_us_ = 0;
  bool saved_valid_ = false;
  struct termios saved_ {};
  bool mouse_wanted_ = true;
  bool mouse_reporting_ = false;
  bool screen_up_ = false;
  bool screen_used_ = false;
  bool lazy_ = false;
  uint64_t lazy_generation_ = 0;
  bool suspended_ = false;
  bool stopped_ = false;  // suspended by SuspendForStop
  bool input_closed_ = false;
  KeyDecoder decoder_;
  WaitingKeys keys_{kKeyQueueLimit};
  bool have_mouse_cell_ = false;
  int mouse_column_ = 0;
  int mouse_row_ = 0;
  ScreenRenderer renderer_;
  ScreenFrame frame_;
  bool frame_valid_ = false;
  bool dirty_ = true;
  uint64_t rendered_generation_ = 0;
  uint64_t last_render_us_ = 0;
  uint64_t last_now_us_ = 0;
};

Terminal& terminal();

}  // namespace pc::host
