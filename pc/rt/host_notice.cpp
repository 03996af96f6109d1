#include "pc/rt/host_notice.h"

#include <algorithm>
#include <deque>
#include <utility>

namespace pc::rt {
namespace {

struct Notice {
  std::string text;
  int topic = kNoTopic;
};

std::deque<Notice>& notices() {
  static std::deque<Notice> held;
  return held;
}

std::deque<Notice>::iterator FindTopic(int topic) {
  if (topic == kNoTopic) return notices().end();
  return std::find_if(notices().begin(), notices().end(),
                      [topic](const Notice& n) { return n.topic == topic; });
}

}  // namespace

void PostHostNotice(std::string_view text, int topic) {
  if (const auto held = FindTopic(topic); held != notices().end()) notices().erase(held);
  if (notices().size() == kHostNoticesHeld) notices().pop_front();
  notices().push_back({std::string(text), topic});
}

void PostPortNotice(int com, std::string_view path, bool back) {
  PostHostNotice("COM" + std::to_string(com) +
                     (back ? " device is back: " : " device went away: ") + std::string(path),
                 com);
}

void PostPortRefusal(int com, std::string_view path, std::string_view why) {
  PostHostNotice(
      "COM" + std::to_string(com) + " not reopened, " + std::string(why) + ": " + std::string(path),
      com);
}

bool TakeHostNotice(std::string& text, int& topic) {
  if (notices().empty()) return false;
  text = std::move(notices().front().text);
  topic = notices().front().topic;
  notices().pop_front();
  return true;
}

bool TakeHostNoticeAbout(int topic, std::string& text) {
  const auto held = FindTopic(topic);
  if (held == notices().end()) return false;
  text = std::move(held->text);
  notices().erase(held);
  return true;
}

void ResetHostNotices() {
  notices().clear();
}

}  // namespace pc::rt
