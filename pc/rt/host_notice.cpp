#include "pc/rt/host_notice.h"

#include <deque>
#include <utility>

namespace pc::rt {
namespace {

std::deque<std::string>& notices() {
  static std::deque<std::string> held;
  return held;
}

}  // namespace

void PostHostNotice(std::string_view text) {
  if (notices().size() == kHostNoticesHeld) notices().pop_front();
  notices().emplace_back(text);
}

void PostPortNotice(int com, std::string_view path, bool back) {
  PostHostNotice("COM" + std::to_string(com) +
                 (back ? " device is back: " : " device went away: ") + std::string(path));
}

bool TakeHostNotice(std::string& text) {
  if (notices().empty()) return false;
  text = std::move(notices().front());
  notices().pop_front();
  return true;
}

void ResetHostNotices() {
  notices().clear();
}

}  // namespace pc::rt
