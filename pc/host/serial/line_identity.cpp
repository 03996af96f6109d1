#include "pc/host/serial/line_identity.h"

#include <algorithm>

namespace pc::host {

LineIdentity AddressIdentity(std::string_view host_port) {
  return {LineIdentity::Kind::kAddress, std::string(host_port), {}};
}

bool MayComeBack(const LineIdentity& was, std::string& why) {
  switch (was.kind) {
    case LineIdentity::Kind::kPty:
      why = "a closed pty is gone";
      return false;
    case LineIdentity::Kind::kUnknown:
      if (!was.names.empty()) return true;
      why = "not a USB device, cannot tell it is the same";
      return false;
    case LineIdentity::Kind::kUsb:
    case LineIdentity::Kind::kAddress:
      break;
  }
  return true;
}

bool SameDevice(const LineIdentity& was, const LineIdentity& now, std::string& why) {
  if (!MayComeBack(was, why)) return false;
  if (now.kind == LineIdentity::Kind::kPty) {
    why = "a pty there now";
    return false;
  }
  for (const std::string& name : was.names) {
    if (std::find(now.names.begin(), now.names.end(), name) != now.names.end()) return true;
  }
  if (was.kind != LineIdentity::Kind::kUnknown && now.kind == was.kind && now.key == was.key) {
    return true;
  }
  if (now.kind == LineIdentity::Kind::kUsb) {
    why = "another device: " + now.key;
  } else {
    why = "another device there";
  }
  return false;
}

}  // namespace pc::host
