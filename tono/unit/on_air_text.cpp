/*
 * Filters characters for the signal in use and turns sent characters into echo bytes.
 * EchoFormatter carries one flag between calls, so characters must reach it in sending order.
 */
#include "tono/unit/on_air_text.h"

#include <cstring>

namespace tono {
namespace {

constexpr const char* kBaudotSigns = " -?:$!&#'().,;/\"+=";
constexpr const char* kMorseSigns = " .,?/=+-'():;\"@";

}  // namespace

bool OnAirChar(AirMode mode, uint8_t in, char& out) {
  if (in == '\r' || in == '\n') {
    out = static_cast<char>(in);
    return true;
  }
  if (in < 32 || in > 126) return false;
  if (mode == AirMode::kAscii) {
    out = static_cast<char>(in);
    return true;
  }
  const char c = static_cast<char>(in >= 'a' && in <= 'z' ? in - 'a' + 'A' : in);
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
    out = c;
    return true;
  }
  const char* signs = mode == AirMode::kCw ? kMorseSigns : kBaudotSigns;
  // strchr also matches the terminating zero, but byte 0 was already refused above.
  if (std::strchr(signs, c) != nullptr) {
    out = c;
    return true;
  }
  return false;
}

int EchoFormatter::Format(char c, char out[2]) {
  if (c == '\r') {
    after_cr_ = true;
    out[0] = '\r';
    out[1] = '\n';
    return 2;
  }
  if (c == '\n') {
    // The CR already wrote the pair, so CR LF echoes two bytes, not four.
    if (after_cr_) {
      after_cr_ = false;
      return 0;
    }
    out[0] = '\r';
    out[1] = '\n';
    return 2;
  }
  after_cr_ = false;
  out[0] = c;
  return 1;
}

}  // namespace tono
