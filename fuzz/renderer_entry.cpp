// Terminal sizes and descriptions into the screen renderer. The input: a description
// (byte 0, one of the common ones the system ships), the terminal's rows (byte 1, 1-60)
// and columns (byte 2, 1-200), options (byte 3: UTF-8, ONLCR, no scrolling region, no
// column or row addressing, no colours, an MDA frame, a resize after the first frame),
// then changes to the screen, four bytes each (a cell and its character and attribute),
// a frame drawn after every eight. Besides the sanitizers' checks:
// - only differences are sent: drawing the frame the terminal shows writes nothing;
// - what Leave writes is what the fatal-signal path would write (LeaveBytes).
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "fuzz/entries.h"
#include "fuzz/fuzz_check.h"
#include "pc/host/terminal/screen_renderer.h"
#include "pc/host/terminal/terminfo_strings.h"

namespace fuzz {
namespace {

constexpr const char* kDescriptions[] = {"xterm-256color", "xterm",  "xterm-mono", "linux", "vt100",
                                         "vt220",          "screen", "ansi",       "rxvt"};
constexpr std::size_t kHeader = 4;
constexpr std::size_t kChangeBytes = 4;
constexpr int kChangesPerFrame = 8;
constexpr uint64_t kFrameGapUs = 20'000;

bool LoadDescription(const char* name, pc::host::TermCaps& caps) {
  const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const bool loaded = pc::host::LoadTermCaps(name, fd, caps);
  if (fd >= 0) ::close(fd);
  return loaded;
}

// Draws the frame, then the same frame again, which must write nothing.
void DrawTwice(pc::host::ScreenRenderer& r, const pc::host::ScreenFrame& frame, uint64_t now_us) {
  r.Render(frame, now_us);
  r.output().clear();
  r.Render(frame, now_us);
  Check(r.output().empty(), "the frame the terminal shows was drawn again");
  r.output().clear();
}

}  // namespace

void RunRenderer(const uint8_t* data, std::size_t size) {
  if (size < kHeader) return;
  pc::host::TermCaps caps;
  // A description the system lacks is drawn with the first, which every system has.
  if (!LoadDescription(kDescriptions[data[0] % std::size(kDescriptions)], caps)) {
    Check(LoadDescription(kDescriptions[0], caps), "no terminal description to draw with");
  }
  const int rows = 1 + data[1] % 60;
  const int columns = 1 + data[2] % 200;
  const uint8_t options = data[3];
  if ((options & 0x04) != 0) caps.csr.clear();
  if ((options & 0x08) != 0) {
    caps.hpa.clear();
    caps.vpa.clear();
  }
  if ((options & 0x10) != 0) {
    caps.setaf.clear();
    caps.setab.clear();
    caps.colours = 0;
  }
  pc::host::ScreenRenderer r;
  r.Begin(caps, {(options & 0x01) != 0, (options & 0x02) != 0}, rows, columns);
  r.Enter();
  pc::host::ScreenFrame frame;
  frame.monochrome = (options & 0x20) != 0;
  frame.cells.fill(0x0720);
  uint64_t now_us = 0;
  DrawTwice(r, frame, now_us);
  if ((options & 0x40) != 0) r.Resize(rows < 30 ? 25 : rows - 5, columns < 85 ? 80 : columns - 5);
  int changes = 0;
  for (std::size_t i = kHeader; i + kChangeBytes <= size; i += kChangeBytes) {
    const std::size_t cell =
        (data[i] | data[i + 1] << 8) % static_cast<std::size_t>(pc::kScreenCells);
    frame.cells[cell] = static_cast<uint16_t>(data[i + 2] | data[i + 3] << 8);
    frame.cursor_row = data[i] % pc::kScreenRows;
    frame.cursor_column = data[i + 1] % pc::kScreenColumns;
    frame.cursor_visible = (data[i + 3] & 1) != 0;
    if (++changes % kChangesPerFrame == 0) {
      now_us += kFrameGapUs;
      DrawTwice(r, frame, now_us);
    }
  }
  now_us += kFrameGapUs;
  DrawTwice(r, frame, now_us);
  const std::string leave = r.LeaveBytes();
  r.Leave();
  Check(r.output() == leave, "leaving writes other bytes than the fatal-signal path");
}

}  // namespace fuzz
