#include "pc/hw/mouse.h"

#include <algorithm>
#include <cstdint>

namespace pc {
namespace {

constexpr int32_t kScreenWidthPixels = 640, kScreenHeightPixels = 200;
// The driver's default ratios: 8 mickeys per 8 pixels across, 16 per 8 down.
constexpr int32_t kMickeysPerPixelX = 1, kMickeysPerPixelY = 2;

int16_t Clamp16(int32_t v) {
  return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

}  // namespace

void Mouse::Reset(bool present) {
  *this = Mouse{};
  present_ = present;
}

bool Mouse::present() const {
  return present_;
}

void Mouse::Move(int dx_mickeys, int dy_mickeys) {
  // The counters saturate rather than wrap, so a long sweep never reads as a turn back.
  motion_x_ = Clamp16(motion_x_ + dx_mickeys);
  motion_y_ = Clamp16(motion_y_ + dy_mickeys);
  x_ = std::clamp<int32_t>(x_ + dx_mickeys / kMickeysPerPixelX, 0, kScreenWidthPixels - 1);
  y_ = std::clamp<int32_t>(y_ + dy_mickeys / kMickeysPerPixelY, 0, kScreenHeightPixels - 1);
}

void Mouse::SetButtons(uint16_t buttons) {
  buttons_ = buttons;
}
uint16_t Mouse::buttons() const {
  return buttons_;
}

void Mouse::ReadMotion(int16_t& dx, int16_t& dy) {
  dx = Clamp16(motion_x_);
  dy = Clamp16(motion_y_);
  motion_x_ = 0;
  motion_y_ = 0;
}

uint16_t Mouse::x() const {
  return static_cast<uint16_t>(x_);
}
uint16_t Mouse::y() const {
  return static_cast<uint16_t>(y_);
}

void Mouse::CentrePointer() {
  x_ = kScreenWidthPixels / 2;
  y_ = kScreenHeightPixels / 2;
}

}  // namespace pc
