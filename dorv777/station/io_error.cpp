#include "dorv777/station/io_error.h"

#include <string_view>

#include "dorv777/station/message_line.h"
#include "dorv777/station/text.h"
#include "dorv777/station/waiting.h"
#include "pc/rt/files.h"
#include "screen/screen.h"

namespace dorv {
namespace {

struct IoErrorEntry {
  uint16_t code;
  std::string_view text;
};

constexpr IoErrorEntry kIoErrors[] = {
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Too many open files"},
    {5, "File access denied"},
    {6, "Invalid file handle"},
    {12, "Invalid file access code"},
    {15, "Invalid drive specified"},
    {16, "Cannot remove current directory"},
    {17, "Cannot rename across drives"},
    {100, "Disk read error"},
    {101, "Disk full"},
    {102, "File not assigned"},
    {103, "File not open"},
    {104, "File not open for input"},
    {105, "File not open for output"},
    {106, "Invalid numeric format"},
    {150, "Disk is write-protected"},
    {151, "Unknown unit"},
    {152, "Drive not ready"},
    {153, "Unknown command"},
    {154, "CRC error in data"},
    {155, "Bad drive request structure length"},
    {156, "Disk seek error"},
    {157, "Unknown media type"},
    {158, "Sector not found"},
    {159, "Printer out of paper"},
    {160, "Device write fault"},
    {161, "Device read fault"},
    {162, "Hardware failure"},
};

constexpr uint8_t kIoErrorShow_s = 2;

}  // namespace

pc::rt::PString<kIoTextLength> IoErrorText(uint16_t code) {
  for (const IoErrorEntry& e : kIoErrors) {
    if (e.code == code) return pc::rt::PString<kIoTextLength>(e.text);
  }
  pc::rt::PString<kIoTextLength> text("Error number ");
  AppendText(text, DecimalText(code));
  return text;
}

bool ShowIoError() {
  const uint16_t code = pc::rt::IOResult();
  if (code == 0) return false;
  ShowMessage(IoErrorText(code).view());
  screen::ErrorBeep();
  TimedWait(kIoErrorShow_s);
  HideMessage();
  return true;
}

}  // namespace dorv
