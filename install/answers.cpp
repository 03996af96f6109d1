/*
 * Reads the installer's typed answers from the console, one key at a time. AskLetter and
 * AskDirectoryName both take a whole line from ReadTypedLine and then check or trim it. An empty
 * answer or Ctrl-C goes to AbortByUser, which ends the program with code 0.
 */
#include "install/answers.h"

#include "pc/rt/console.h"
#include "pc/rt/exit.h"

namespace install {
namespace {

constexpr size_t kMaxLineLength = 255;
constexpr size_t kMaxDirectoryLength = 12;
constexpr uint8_t kScreenColumns = 80;
constexpr char kBel = 7, kBackspace = 8, kEnter = 13, kCtrlC = 3, kSpace = ' ';

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The echo leaves the last column free, so the cursor never moves on to the next row.
bool RoomToEcho() {
  return pc::rt::WhereX() < kScreenColumns;
}

}  // namespace

void AbortByUser() {
  pc::rt::WriteLn();
  pc::rt::WriteLn();
  pc::rt::WriteLn("DORV-777 installation aborted at user's request.....");
  pc::rt::WriteLn();
  pc::rt::Halt(0);
}

std::string ReadTypedLine() {
  std::string line;
  // Counts the leading characters of line that are on the screen. With 12 typed and 10 echoed, two
  // backspaces only shorten line; the third also wipes a character.
  size_t echoed = 0;
  for (;;) {
    const char c = pc::rt::ReadKey();
    if (c == 0) {
      pc::rt::ReadKey();  // an extended key's code: not part of an answer
    } else if (c == kEnter) {
      return line;
    } else if (c == kCtrlC) {
      AbortByUser();
    } else if (c == kBackspace) {
      if (line.empty()) continue;
      if (echoed == line.size()) {
        pc::rt::Write("\b \b");
        --echoed;
      }
      line.pop_back();
    } else if (static_cast<unsigned char>(c) < kSpace) {
      pc::rt::Write(kBel);
    } else if (line.size() < kMaxLineLength) {
      line.push_back(c);
      if (echoed + 1 == line.size() && RoomToEcho()) {
        pc::rt::Write(c);
        ++echoed;
      }
    }
  }
}

char AskLetter(std::string_view allowed) {
  const uint8_t x = pc::rt::WhereX(), y = pc::rt::WhereY();
  for (;;) {
    pc::rt::GotoXY(x, y);
    pc::rt::ClrEol();
    const std::string answer = ReadTypedLine();
    if (answer.empty()) AbortByUser();
    // Only the answer is put in upper case, so allowed must hold capitals; "yes" fails on its
    // length and is asked again at the same spot.
    const char letter = Upper(answer[0]);
    if (answer.size() == 1 && allowed.find(letter) != std::string_view::npos) {
      pc::rt::WriteLn();
      return letter;
    }
    pc::rt::Write(kBel);
  }
}

std::string AskDirectoryName() {
  std::string name = ReadTypedLine();
  // The cut comes before the backslash is dropped: twelve letters and a backslash lose it here,
  // and a backslash in twelfth place goes next.
  if (name.size() > kMaxDirectoryLength) name.resize(kMaxDirectoryLength);
  if (!name.empty() && name.back() == '\\') name.pop_back();
  // A lone backslash names no directory: taken as no answer.
  if (name.empty()) AbortByUser();
  pc::rt::WriteLn();
  for (char& c : name) c = Upper(c);
  return name;
}

}  // namespace install
