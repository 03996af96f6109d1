#include "pc/host/serial/line_kinds.h"

#include <strings.h>

#include <utility>
#include <vector>

namespace pc::host {
namespace {

struct LineKind {
  std::string name;
  LineFactory make;
};

std::vector<LineKind>& line_kinds() {
  static std::vector<LineKind> kinds;
  return kinds;
}

LineKind* Find(std::string_view name) {
  for (LineKind& kind : line_kinds()) {
    if (kind.name.size() == name.size() &&
        strncasecmp(kind.name.data(), name.data(), name.size()) == 0) {
      return &kind;
    }
  }
  return nullptr;
}

}  // namespace

void RegisterLineKind(std::string_view name, LineFactory make) {
  if (LineKind* kind = Find(name)) {
    kind->make = std::move(make);
    return;
  }
  line_kinds().push_back({std::string(name), std::move(make)});
}

const LineFactory* FindLineKind(std::string_view name) {
  const LineKind* kind = Find(name);
  return kind != nullptr && kind->make ? &kind->make : nullptr;
}

void RegisterUnpluggedLineKind(std::string_view name) {
  RegisterLineKind(name, [](const SimSettings&) { return std::make_unique<NoLine>(); });
}

}  // namespace pc::host
