#include "pc/host/terminal/user_terminal.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "pc/board/devices.h"
#include "pc/host/process/signals.h"
#include "pc/host/terminal/bounded_write.h"
#include "pc/host/terminal/glyph_text.h"
#include "pc/host/terminal/terminfo_strings.h"

namespace pc::host {
namespace {

constexpr int kMickeysPerColumn = 8;
constexpr int kMickeysPerRow = 16;

// Any-motion tracking (the programs' mouse moves without a button held) in SGR form.
constexpr char kMouseOn[] = "\033[?1003h\033[?1006h";
constexpr char kMouseOff[] = "\033[?1006l\033[?1003l\033[?1002l\033[?1000l";

// What the fatal-signal path needs, kept where a signal handler can reach it.
struct EmergencyState {
  bool saved_valid = false;
  struct termios saved {};
  volatile sig_atomic_t out_fd = STDOUT_FILENO;
  volatile sig_atomic_t screen_up = 0;
  volatile sig_atomic_t mouse_on = 0;
  char leave_screen[256] = {};  // region, attributes, cursor and screen back
  volatile size_t leave_screen_length = 0;
};
EmergencyState g_emergency;

}  // namespace

Terminal& terminal() {
  static Terminal the_terminal;
  return the_terminal;
}

void Terminal::Open() {
  if (opened_) return;
  opened_ = true;
  stdin_tty_ = ::isatty(STDIN_FILENO) != 0;
  const bool stdout_tty = ::isatty(STDOUT_FILENO) != 0;
  const char* codeset = nl_langinfo(CODESET);
  utf8_ = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  const char* term = std::getenv("TERM");
  decoder_ = KeyDecoder({FlavourFromTerm(term != nullptr ? term : ""), utf8_});
  if (stdin_tty_ && ::tcgetattr(STDIN_FILENO, &saved_) == 0) {
    saved_valid_ = true;
    g_emergency.saved = saved_;
    g_emergency.saved_valid = true;
  }
  is_terminal_ = stdin_tty_ && stdout_tty;
  if (stdout_tty) {
    const int fd = OpenNonBlockingOutput(STDOUT_FILENO);
    if (fd >= 0) out_fd_ = fd;
    g_emergency.out_fd = out_fd_;
  }
  if (is_terminal_) {
    // Only a terminal with a description can be drawn on; the colours decide the
    // default display.
    TerminalFacts facts = QueryTerminal(STDOUT_FILENO);
    if (!facts.described) {
      // No description of this terminal (TERM unset or unknown to terminfo): a terminal
      // that can show the screen at all understands a VT100's sequences.
      ::setenv("TERM", "vt100", 1);
      facts = QueryTerminal(STDOUT_FILENO);
    }
    cannot_draw_ = facts.described && !facts.addresses_cursor;
    if (!facts.bel.empty()) bel_ = facts.bel;
    flash_ = facts.flash;
    flash_end_ = facts.flash_end;
    flash_pause_us_ = static_cast<uint64_t>(facts.flash_pause_ms) * 1000;
    is_terminal_ = facts.described && !cannot_draw_;
    colours_ = facts.colours;
  }
  if (stdin_tty_ && !cannot_draw_) SetRawInput();
}

void Terminal::SetRawInput() {
  if (!saved_valid_) return;
  struct termios t = saved_;
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  t.c_iflag &=
      ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  // The renderer scrolls with a bare line feed.
  if (screen_up_) t.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  // At once, not after draining: the bytes already written are past the output
  // settings, and a terminal that stopped reading would never drain.
  ::tcsetattr(STDIN_FILENO, TCSANOW, &t);
}

bool Terminal::ScreenSize(int& rows, int& columns) const {
  struct winsize size {};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return false;
  }
  rows = size.ws_row;
  columns = size.ws_col;
  return true;
}

void Terminal::UpdateEmergencyBytes() {
  const std::string bytes = renderer_.LeaveBytes();
  g_emergency.leave_screen_length = 0;
  const size_t n = std::min(bytes.size(), sizeof g_emergency.leave_screen);
  std::memcpy(g_emergency.leave_screen, bytes.data(), n);
  g_emergency.leave_screen_length = n;
}

void Terminal::Output(std::string_view bytes) {
  unwritten_.append(bytes);
  WriteUnwritten(0);
}

void Terminal::WriteUnwritten(int wait_ms) {
  if (unwritten_.empty()) return;
  const size_t n = WriteWithin(out_fd_, unwritten_.data(), unwritten_.size(), wait_ms);
  unwritten_.erase(0, n);
}

void Terminal::Flush() {
  std::string& out = renderer_.output();
  if (out.empty()) return;
  Output(out);
  out.clear();
}

void Terminal::LeaveBounded() {
  WriteUnwritten(kLeaveWaitMs);
  unwritten_.clear();  // a terminal that takes nothing more gets nothing more
}

void Terminal::MouseReports(bool on) {
  if (on == mouse_reporting_) return;
  if (on) {
    Output(std::string_view(kMouseOn, sizeof kMouseOn - 1));
  } else {
    Output(std::string_view(kMouseOff, sizeof kMouseOff - 1));
  }
  mouse_reporting_ = on;
  g_emergency.mouse_on = on ? 1 : 0;
  have_mouse_cell_ = false;
}

void Terminal::StartScreen() {
  lazy_ = false;
  if (screen_up_ || !is_terminal_ || InEmergency()) return;
  TermCaps caps;
  if (!LoadTermCaps(nullptr, STDOUT_FILENO, caps) || caps.cup.empty()) {
    is_terminal_ = false;  // nothing to draw with
    return;
  }
  // Terminals that take 24-bit colours say so in COLORTERM more often than in terminfo.
  if (const char* ct = std::getenv("COLORTERM");
      ct != nullptr && (std::strcmp(ct, "truecolor") == 0 || std::strcmp(ct, "24bit") == 0)) {
    caps.direct_colour = true;
  }
  screen_up_ = true;
  screen_used_ = true;
  decoder_.SetEscDigitFunctionKeys(caps.kf1.empty());
  if (stdin_tty_) SetRawInput();
  struct termios out {};
  const bool onlcr = ::tcgetattr(STDOUT_FILENO, &out) != 0 ||
                     ((out.c_oflag & OPOST) != 0 && (out.c_oflag & ONLCR) != 0);
  int rows = caps.rows > 0 ? caps.rows : kScreenRows;
  int columns = caps.cols > 0 ? caps.cols : kScreenColumns;
  ScreenSize(rows, columns);
  renderer_.Begin(caps, {utf8_, onlcr}, rows, columns);
  renderer_.Enter();
  UpdateEmergencyBytes();
  g_emergency.screen_up = 1;
  dirty_ = true;
  Render();
  if (mouse_wanted_) MouseReports(true);
}

void Terminal::StartScreenOnChange(uint64_t video_generation) {
  lazy_ = true;
  lazy_generation_ = video_generation;
}

void Terminal::Suspend() {
  if (suspended_) return;
  EndFlash();  // the screen as the terminal shows it without a bell
  suspended_ = true;
  // The settings first, so that however the writes go the terminal is the user's.
  if (saved_valid_) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  if (screen_up_) {
    MouseReports(false);
    renderer_.Leave();
    Flush();
    g_emergency.screen_up = 0;
  }
  LeaveBounded();
}

// A child that made itself the terminal's foreground (a shell with job control), or
// was killed before it could give the terminal back, leaves us in the background, where
// the first change of the terminal's settings would stop us (SIGTTOU). With that signal
// held the terminal can be taken back.
void Terminal::TakeForeground() {
  if (!stdin_tty_) return;
  const pid_t own = ::getpgrp();
  if (::tcgetpgrp(STDIN_FILENO) == own) return;
  sigset_t ttou, before;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  ::sigprocmask(SIG_BLOCK, &ttou, &before);
  ::tcsetpgrp(STDIN_FILENO, own);
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

void Terminal::Resume() {
  if (!suspended_) return;
  TakeForeground();
  TakeScreenBack();
}

void Terminal::TakeScreenBack() {
  suspended_ = false;
  if (stdin_tty_) SetRawInput();
  if (screen_up_) {
    int rows = 0, columns = 0;
    if (ScreenSize(rows, columns)) renderer_.Resize(rows, columns);
    renderer_.Enter();
    UpdateEmergencyBytes();
    g_emergency.screen_up = 1;
    dirty_ = true;
    Render();
    if (mouse_wanted_) MouseReports(true);
  }
  have_mouse_cell_ = false;
}

void Terminal::SuspendForStop() {
  if (!opened_ || suspended_) return;
  Suspend();
  stopped_ = true;
}

void Terminal::ResumeAfterContinue() {
  if (!opened_) return;
  if (stopped_) {
    // After a stop the shell decides who has the terminal (fg or bg): it is not taken.
    stopped_ = false;
    if (suspended_) TakeScreenBack();
    return;
  }
  if (suspended_) return;  // a child program has the terminal
  if (stdin_tty_) SetRawInput();
  if (screen_up_) {
    renderer_.Invalidate();
    dirty_ = true;
    Render();
  }
}

void Terminal::Close() {
  if (!opened_) return;
  EndFlash();
  // The settings first, then what the terminal still takes.
  if (saved_valid_) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  if (screen_up_) {
    if (!suspended_) {
      MouseReports(false);
      renderer_.Leave();
      Flush();
    }
    screen_up_ = false;
    g_emergency.screen_up = 0;
  }
  LeaveBounded();
  suspended_ = false;
  opened_ = false;
}

int Terminal::OutputFd() const {
  return out_fd_;
}

int Terminal::EmergencyOutputFd() {
  return g_emergency.out_fd;
}

void Terminal::EmergencyRestore() {
  if (g_emergency.saved_valid) ::tcsetattr(STDIN_FILENO, TCSANOW, &g_emergency.saved);
  const int fd = g_emergency.out_fd;
  if (g_emergency.mouse_on != 0) WriteWithin(fd, kMouseOff, sizeof kMouseOff - 1, kLeaveWaitMs);
  if (g_emergency.screen_up != 0) {
    WriteWithin(fd, g_emergency.leave_screen, g_emergency.leave_screen_length, kLeaveWaitMs);
  }
  g_emergency.mouse_on = 0;
  g_emergency.screen_up = 0;
}

std::string Terminal::ScreenText() const {
  if (!frame_valid_) return {};
  int last_row = -1;
  std::string rows[kScreenRows];
  for (int r = 0; r < kScreenRows; ++r) {
    std::string& line = rows[r];
    int end = kScreenColumns;
    while (end > 0) {
      const auto code =
          static_cast<uint8_t>(frame_.cells[static_cast<size_t>(r * kScreenColumns + end - 1)]);
      if (code != ' ' && code != 0 && code != 255) break;
      --end;
    }
    for (int c = 0; c < end; ++c) {
      AppendGlyph(line,
                  static_cast<uint8_t>(frame_.cells[static_cast<size_t>(r * kScreenColumns + c)]),
                  utf8_);
    }
    if (end > 0 || r <= frame_.cursor_row) last_row = r;
  }
  std::string text;
  for (int r = 0; r <= last_row; ++r) text += rows[r] + "\n";
  return text;
}

void Terminal::EndFlash() {
  if (!flash_end_pending_) return;
  flash_end_pending_ = false;
  Output(flash_end_);
}

void Terminal::Bell(bool visible) {
  if (!opened_ || suspended_ || !is_terminal_ || InEmergency()) return;
  Flush();  // after the frame's bytes, never inside them
  if (!visible || flash_.empty()) {
    Output(bel_);
    return;
  }
  Output(flash_);
  if (flash_end_.empty()) return;
  flash_end_pending_ = true;
  flash_end_due_us_ = last_now_us_ + flash_pause_us_;
}

int Terminal::PollFd() const {
  if (!opened_ || suspended_ || input_closed_) return -1;
  return STDIN_FILENO;
}

void Terminal::Pump(uint64_t now_us) {
  last_now_us_ = now_us;
  // What the wait saw holds for this pump only.
  short waited = 0;
  const bool from_wait = TakeWaitResult(waited);
  if (!opened_ || suspended_ || InEmergency()) return;
  if (TakeResize() && screen_up_) {
    int rows = 0, columns = 0;
    if (ScreenSize(rows, columns)) renderer_.Resize(rows, columns);
    renderer_.Invalidate();
    UpdateEmergencyBytes();
    dirty_ = true;
  }
  WriteUnwritten(0);
  if (flash_end_pending_ && now_us >= flash_end_due_us_) EndFlash();
  ReadInput(now_us, from_wait ? waited : kAskHost);
  MaybeRender(now_us, false);
  if (screen_up_) {
    renderer_.Tick(now_us);
    Flush();
  }
}

void Terminal::BeforeSleep(uint64_t now_us) {
  last_now_us_ = now_us;
  if (!opened_ || suspended_ || InEmergency()) return;
  MaybeRender(now_us, true);
  if (screen_up_) {
    renderer_.Tick(now_us);
    Flush();
  }
}

uint64_t Terminal::WakeLimitUs() const {
  // Keys of a paste wait for room in the BIOS buffer: a program that has emptied it
  // gets the next ones at once, not when the terminal next has input.
  if (!keys_.empty()) return 0;
  uint64_t limit = unwritten_.empty() ? kNever : kLaggingRetryUs;
  if (decoder_.Pending()) {
    const uint64_t deadline = decoder_.DeadlineUs();
    limit = deadline > last_now_us_ ? deadline - last_now_us_ : 1;
  }
  if (flash_end_pending_) {
    limit =
        std::min(limit, flash_end_due_us_ > last_now_us_ ? flash_end_due_us_ - last_now_us_ : 1);
  }
  if (screen_up_ && !suspended_) {
    // The cursor goes back to its place once the screen has been quiet.
    const uint64_t due = renderer_.DueUs();
    if (due != ScreenRenderer::kNoDeadline) {
      limit = std::min(limit, due > last_now_us_ ? due - last_now_us_ : 1);
    }
  }
  return limit;
}

void Terminal::ReadInput(uint64_t now_us, int waited) {
  std::vector<InputEvent> events;
  if (!input_closed_) {
    struct pollfd p {
      STDIN_FILENO, POLLIN, 0
    };
    if (waited != kAskHost) {
      p.revents = static_cast<short>(waited);
    } else if (::poll(&p, 1, 0) <= 0) {
      p.revents = 0;
    }
    if ((p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0) {
      char buf[256];
      const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
      if (n > 0) {
        decoder_.Feed(std::string_view(buf, static_cast<size_t>(n)), now_us, events);
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        input_closed_ = true;
        // A terminal that is gone ends the program as its hang-up signal would; the
        // end of a file or pipe on standard input only ends the keys.
        if (stdin_tty_) HaltForSignal(SIGHUP);
      }
    }
  }
  decoder_.Tick(now_us, events);
  for (const InputEvent& e : events) Apply(e);
  if (!decoder_.InPaste()) keys_.EndPaste();
  FeedKeyboard();
}

void Terminal::Apply(const InputEvent& e) {
  if (e.kind == InputEvent::Kind::kKey) {
    if (IsSuspendKey(e)) {
      ::raise(SIGTSTP);  // stopped at the next service point, as kill -TSTP would
      return;
    }
    keys_.Add(e.key, e.pasted);
    return;
  }
  if (!mouse_reporting_) return;
  Mouse& mouse = devices().mouse;
  if (have_mouse_cell_) {
    const int dx = (e.mouse.column - mouse_column_) * kMickeysPerColumn;
    const int dy = (e.mouse.row - mouse_row_) * kMickeysPerRow;
    if (dx != 0 || dy != 0) mouse.Move(dx, dy);
  }
  have_mouse_cell_ = true;
  mouse_column_ = e.mouse.column;
  mouse_row_ = e.mouse.row;
  mouse.SetButtons(e.mouse.buttons);
  machine().Reschedule();
}

bool Terminal::IsSuspendKey(const InputEvent& e) const {
  if (!saved_valid_ || e.pasted || (saved_.c_lflag & ISIG) == 0) return false;
  const cc_t suspend = saved_.c_cc[VSUSP];
  return suspend != _POSIX_VDISABLE && suspend < 0x20 && e.key == PlainKeystroke(suspend);
}

void Terminal::FeedKeyboard() {
  keys_.FeedInto(devices().keyboard);
}

void Terminal::MaybeRender(uint64_t now_us, bool now_or_never) {
  const Video& video = devices().video;
  if (lazy_ && !screen_up_ && video.generation() != lazy_generation_) StartScreen();
  if (!screen_up_) return;
  if (!dirty_ && video.generation() == rendered_generation_) return;
  // While the terminal has not taken the last frame, the changes wait: the next frame
  // draws them all at once.
  if (!unwritten_.empty()) return;
  if (!now_or_never && now_us - last_render_us_ < kBusyRenderIntervalUs) return;
  last_render_us_ = now_us;
  Render();
}

void Terminal::Render() {
  if (!screen_up_ || suspended_) return;
  Video& video = devices().video;
  // The frame kept from the last render needs only the rows written since.
  const uint32_t rows = video.TakeChangedRows();
  frame_.changed_rows = frame_valid_ ? rows : kAllScreenRows;
  if (!frame_valid_) {
    frame_.cells = video.cells();
  } else {
    for (int r = 0; r < kScreenRows; ++r) {
      if ((rows & ScreenRowBit(r)) == 0) continue;
      const auto first = video.cells().begin() + r * kScreenColumns;
      std::copy(first, first + kScreenColumns, frame_.cells.begin() + r * kScreenColumns);
    }
  }
  frame_.cursor_row = video.cursor_row();
  frame_.cursor_column = video.cursor_column();
  frame_.cursor_shape = video.cursor_shape();
  frame_.cursor_visible = video.CursorVisible();
  frame_.monochrome = video.mode() == 7;
  frame_valid_ = true;
  renderer_.Render(frame_, last_now_us_);
  Flush();
  rendered_generation_ = video.generation();
  dirty_ = false;
}

}  // namespace pc::host
