// A small program on the host's virtual PC for the terminal tests: it draws a framed
// screen, shows each key's code as the programs would see it, and ends with Esc. Its
// exit procedure writes "screen_demo: ended with code N" to standard output, so a test
// can see that the exit chain ran, also when a signal ended it.
//
// With the argument "crash" it dereferences a null pointer once the screen is up; with
// "lazy" it runs as a program that takes the terminal only when it first draws; with
// "flood" it redraws rows 6-24 with new text every millisecond until a key comes, so a
// terminal that stops reading falls behind at once. The key
// "s" runs the shell COMSPEC names on the script named by SCREEN_DEMO_CHILD, as a DOS
// shell would run.
// SCREEN_DEMO_EXIT_FILE names a file the exit line is appended to as well, for ends
// where no terminal is left to show it.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pc/host/run/run.h"
#include "pc/rt/console.h"
#include "pc/rt/dosunit.h"
#include "pc/rt/exit.h"
#include "pc/rt/files.h"

namespace {

pc::rt::ExitProcedure g_previous_exit = nullptr;
bool g_crash = false;
bool g_flood = false;

void Flood() {
  for (unsigned n = 0; !pc::rt::KeyPressed(); ++n) {
    for (uint8_t row = 6; row <= 24; ++row) {
      pc::rt::GotoXY(1, row);
      pc::rt::Write(std::string(78, static_cast<char>('A' + (n + row) % 26)));
    }
    pc::rt::Delay(1);
  }
}

void DemoExit() {
  pc::rt::ExitProc() = g_previous_exit;
  const std::string line = "screen_demo: ended with code " + std::to_string(pc::rt::ExitCode());
  pc::rt::WriteStdout(line + "\r\n");
  if (const char* file = std::getenv("SCREEN_DEMO_EXIT_FILE"); file != nullptr) {
    if (FILE* f = std::fopen(file, "a"); f != nullptr) {
      std::fprintf(f, "%s\n", line.c_str());
      std::fclose(f);
    }
  }
}

void DrawScreen() {
  pc::rt::TextBackground(1);
  pc::rt::TextColor(14);
  pc::rt::ClrScr();
  pc::rt::Write("\xc9");
  for (int i = 0; i < 40; ++i) pc::rt::Write("\xcd");
  pc::rt::Write("\xbb");
  pc::rt::GotoXY(1, 2);
  pc::rt::Write("\xba screen demo: press keys, Esc ends      \xba");
  pc::rt::GotoXY(1, 3);
  pc::rt::Write("\xc8");
  for (int i = 0; i < 40; ++i) pc::rt::Write("\xcd");
  pc::rt::Write("\xbc");
  pc::rt::GotoXY(1, 5);
}

int DemoMain() {
  g_previous_exit = pc::rt::ExitProc();
  pc::rt::ExitProc() = &DemoExit;
  DrawScreen();
  if (g_crash) {
    pc::rt::Delay(200);  // let the screen come up
    // A segmentation fault as the kernel delivers it; a real null store would be caught
    // earlier by the undefined-behaviour sanitizer in sanitized builds.
    std::raise(SIGSEGV);
  }
  if (g_flood) Flood();
  for (;;) {
    const char c = pc::rt::ReadKey();
    int code = static_cast<unsigned char>(c);
    if (c == 0) {
      const int scan = static_cast<unsigned char>(pc::rt::ReadKey());
      code = scan == 3 ? 127 : (scan + 113) & 0xFF;
    } else if (c == 27) {
      return 0;
    } else if (c == 's') {
      const char* script = std::getenv("SCREEN_DEMO_CHILD");
      pc::rt::SwapVectors();
      pc::rt::Exec(pc::rt::GetEnv("COMSPEC"), script != nullptr ? script : "");
      pc::rt::SwapVectors();
      pc::rt::Write("child " + std::to_string(pc::rt::DosExitCode()) + "  ");
      continue;
    }
    pc::rt::Write("key " + std::to_string(code) + "  ");
  }
}

}  // namespace

int main(int argc, char** argv) {
  pc::host::ProgramTraits traits;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "crash") == 0) g_crash = true;
    if (std::strcmp(argv[i], "lazy") == 0) traits.full_screen = false;
    if (std::strcmp(argv[i], "flood") == 0) g_flood = true;
  }
  return pc::host::RunHostProgram(&DemoMain, traits);
}
