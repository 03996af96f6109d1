// Text video memory: 2000 cells of 16 bits (character low, attribute high) at segment
// B800h in mode 3 and B000h in mode 7, the cursor's position and shape, the adapter type
// (MDA, CGA, EGA, VGA) that the BIOS video queries answer to, the CRTC index/data ports
// (3B4h/3B5h, 3D4h/3D5h) for cursor shape and position, and the CGA status port 3DAh
// whose retrace bits cycle with time (bit 0 horizontal retrace or display disabled,
// bit 3 vertical retrace).
#pragma once

#include <array>
#include <cstdint>

#include "pc/machine/machine.h"

namespace pc {

enum class Adapter : uint8_t { kMda, kCga, kEga, kVga };

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCells = kScreenColumns * kScreenRows;
// Sets of screen rows, bit r for row r.
inline constexpr uint32_t ScreenRowBit(int row) {
  return uint32_t{1} << row;
}
inline constexpr uint32_t kAllScreenRows = (uint32_t{1} << kScreenRows) - 1;

class Video : public PortDevice {
 public:
  // A fresh adapter in its power-on mode (7 on MDA, 3 otherwise), screen blank.
  void Reset(Adapter adapter);
  Adapter adapter() const;
  bool IsMonochrome() const;  // the adapter is an MDA

  uint8_t mode() const;
  // Sets a text mode (3 or 7; others are taken as 3 on colour adapters and 7 on MDA),
  // clears the screen to blanks in light grey on black, cursor home, normal shape.
  void SetMode(uint8_t mode);
  // B000h in mode 7, B800h otherwise.
  uint16_t segment() const;

  // Video memory as a program addresses it. Reads or writes outside the active page's
  // segment or beyond its 4000 bytes read FFFFh and are ignored.
  uint16_t ReadWord(uint16_t segment, uint16_t offset) const;
  void WriteWord(uint16_t segment, uint16_t offset, uint16_t word);

  // The cells in screen order, for renderers and tests.
  const std::array<uint16_t, kScreenCells>& cells() const;
  // Counts every change of cells, cursor or mode, so a renderer can skip quiet frames.
  uint64_t generation() const;
  // The rows whose cells changed since the last call (bit r for row r), and from then on
  // none: a renderer that keeps a copy of the cells copies only these.
  uint32_t TakeChangedRows();

  // Cursor, 0-based, as the BIOS keeps it.
  uint8_t cursor_row() const;
  uint8_t cursor_column() const;
  void SetCursorPosition(uint8_t row, uint8_t column);
  // Start line in the high byte, end line in the low byte; bit 5 of the start line set
  // (2000h) hides the cursor, as does a start line below the end line on an MDA.
  uint16_t cursor_shape() const;
  void SetCursorShape(uint16_t shape);
  bool CursorVisible() const;

  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;
  void Advance(uint64_t now_us) override;

 private:
  bool MonoPorts() const;
  uint8_t StatusPort() const;
  uint8_t ReadCrtc(uint8_t index) const;
  void WriteCrtc(uint8_t index, uint8_t value);
  void Changed();
  bool PageByte(uint16_t segment, uint16_t offset, uint32_t& index) const;

  Adapter adapter_ = Adapter::kVga;
  uint8_t mode_ = 3;
  std::array<uint16_t, kScreenCells> cells_{};
  uint16_t cursor_address_ = 0;  // row * 80 + column, as the CRTC holds it
  uint16_t cursor_shape_ = 0x0607;
  std::array<uint8_t, 32> crtc_{};  // registers without a meaning here, kept for reads
  uint8_t crtc_index_ = 0;
  uint64_t generation_ = 0;
  uint32_t changed_rows_ = kAllScreenRows;  // a new adapter: all of them
  uint64_t now_us_ = 0;
};

}  // namespace pc
