// The mouse as its driver sees it: the buttons held (bit 0 left, bit 1 right, bit 2
// middle) and the motion counters in mickeys since they were last read.
#pragma once

#include <cstdint>

namespace pc {

class Mouse {
 public:
  void Reset(bool present);
  bool present() const;
  // From the host or a test.
  void Move(int dx_mickeys, int dy_mickeys);
  void SetButtons(uint16_t buttons);
  // For the driver.
  uint16_t buttons() const;
  // Returns the counts collected since the last read and zeroes them (16-bit, signed).
  void ReadMotion(int16_t& dx, int16_t& dy);
  // The pointer position the driver keeps (int 33h 03h), in pixels of a 640 x 200
  // screen; the driver's reset puts it in the middle.
  uint16_t x() const;
  uint16_t y() const;
  void CentrePointer();

 private:
  bool present_ = false;
  uint16_t buttons_ = 0;
  int32_t motion_x_ = 0;
  int32_t motion_y_ = 0;
  int32_t x_ = 320;
  int32_t y_ = 100;
};

}  // namespace pc
