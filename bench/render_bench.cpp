// What drawing the PC screen costs on a terminal: the time of one ScreenRenderer frame
// and the bytes it produces for the terminal (counter term_bytes_per_frame), for the
// frames that received text makes in DORV777's receive window, with the description of
// tmux-256color.
//
//   OneCharPerFrame/N   one received character per frame, frames N us apart: 8333 is
//                       a 1200 bit/s stream with a frame per character, 200000 lone
//                       characters (the cursor goes back to the type-ahead window)
//   LinePerFrame        the window scrolls and a whole 78-character line comes in per
//                       frame
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "pc/host/terminal/screen_renderer.h"
#include "pc/host/terminal/terminfo_strings.h"

namespace {

constexpr int kRows = 25, kColumns = 80;
constexpr int kRxTop = 1, kRxBottom = 14;  // rows 2-15, 0-based
constexpr uint16_t kRxAttribute = 0x07;    // light grey on black
constexpr uint16_t kFrameAttribute = 0x05;
constexpr uint64_t kCharTimeUs = 8'333;  // 1200 bit/s, 8N1

uint16_t Cell(char c, uint16_t attribute) {
  return static_cast<uint16_t>((attribute << 8) | static_cast<uint8_t>(c));
}

class Renderer {
 public:
  Renderer() {
    const int fd = open("/dev/null", O_WRONLY);
    const bool described = LoadTermCaps("tmux-256color", fd, caps_);
    close(fd);
    if (!described) std::abort();
    renderer_.Begin(caps_, {}, kRows, kColumns);
    renderer_.Enter();
  }
  // Draws a frame at now_us; the bytes it made for the terminal, with those of putting
  // the cursor back if the screen went quiet since the last frame.
  int64_t Draw(const pc::host::ScreenFrame& frame, uint64_t now_us) {
    const uint64_t due = renderer_.DueUs();
    if (due != pc::host::ScreenRenderer::kNoDeadline && due <= now_us) renderer_.Tick(due);
    renderer_.Render(frame, now_us);
    const auto bytes = static_cast<int64_t>(renderer_.output().size());
    renderer_.output().clear();
    return bytes;
  }

 private:
  pc::host::TermCaps caps_;
  pc::host::ScreenRenderer renderer_;
};

// The main screen's bones: the frame's sides, an empty receive window, the cursor in
// the type-ahead window.
pc::host::ScreenFrame MainScreenFrame() {
  pc::host::ScreenFrame frame;
  for (int i = 0; i < pc::kScreenCells; ++i) frame.cells[i] = Cell(' ', kRxAttribute);
  for (int row = 0; row < kRows; ++row) {
    frame.cells[row * kColumns] = Cell(static_cast<char>(186), kFrameAttribute);
    frame.cells[row * kColumns + kColumns - 1] = Cell(static_cast<char>(186), kFrameAttribute);
  }
  frame.cursor_row = 16;
  frame.cursor_column = 1;
  return frame;
}

char TextChar(int64_t i) {
  return "CQ CQ DE K1ABC K1ABC PSE K "[i % 27];
}

void ScrollRxWindow(pc::host::ScreenFrame& frame) {
  for (int row = kRxTop; row < kRxBottom; ++row) {
    for (int col = 1; col < kColumns - 1; ++col) {
      frame.cells[row * kColumns + col] = frame.cells[(row + 1) * kColumns + col];
    }
  }
  for (int col = 1; col < kColumns - 1; ++col) {
    frame.cells[kRxBottom * kColumns + col] = Cell(' ', kRxAttribute);
  }
}

void Report(benchmark::State& state, int64_t bytes) {
  state.counters["term_bytes_per_frame"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

void OneCharPerFrame(benchmark::State& state) {
  const auto interval_us = static_cast<uint64_t>(state.range(0));
  Renderer renderer;
  pc::host::ScreenFrame frame = MainScreenFrame();
  uint64_t now_us = 0;
  renderer.Draw(frame, now_us);
  int64_t bytes = 0, i = 0;
  for (auto _ : state) {
    const int col = 1 + static_cast<int>(i % 78);
    if (col == 1) ScrollRxWindow(frame);
    frame.cells[kRxBottom * kColumns + col] = Cell(TextChar(i), kRxAttribute);
    ++i;
    now_us += interval_us;
    bytes += renderer.Draw(frame, now_us);
  }
  Report(state, bytes);
}
BENCHMARK(OneCharPerFrame)->Arg(kCharTimeUs)->Arg(200'000);

void LinePerFrame(benchmark::State& state) {
  Renderer renderer;
  pc::host::ScreenFrame frame = MainScreenFrame();
  uint64_t now_us = 0;
  renderer.Draw(frame, now_us);
  int64_t bytes = 0, i = 0;
  for (auto _ : state) {
    ScrollRxWindow(frame);
    for (int col = 1; col < kColumns - 1; ++col) {
      frame.cells[kRxBottom * kColumns + col] = Cell(TextChar(i++), kRxAttribute);
    }
    now_us += 78 * kCharTimeUs;
    bytes += renderer.Draw(frame, now_us);
  }
  Report(state, bytes);
}
BENCHMARK(LinePerFrame);

}  // namespace

BENCHMARK_MAIN();
