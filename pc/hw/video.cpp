#include "pc/hw/video.h"

namespace pc {
namespace {

constexpr uint16_t kMonoSegment = 0xB000, kColourSegment = 0xB800;
constexpr uint32_t kPageBytes = kScreenCells * 2;
constexpr uint16_t kBlankCell = 0x0720;  // space, light grey on black
constexpr uint16_t kColourNormalCursor = 0x0607, kMonoNormalCursor = 0x0B0C;

constexpr uint16_t kMonoCrtcIndex = 0x3B4, kMonoCrtcData = 0x3B5, kMonoStatus = 0x3BA;
constexpr uint16_t kColourCrtcIndex = 0x3D4, kColourCrtcData = 0x3D5, kColourStatus = 0x3DA;
constexpr uint8_t kCrtcCursorStart = 0x0A, kCrtcCursorEnd = 0x0B, kCrtcCursorHigh = 0x0E,
                  kCrtcCursorLow = 0x0F, kCrtcIndexMask = 0x1F;
constexpr uint16_t kCursorDisable = 0x2000;  // bit 5 of the start line
constexpr uint8_t kCursorLineMask = 0x1F;

// Status port bits and the timing of a 15.7 kHz, 60 Hz display. Times in tenths of a
// microsecond so that the 63.5 us line comes out exact.
constexpr uint8_t kStatusDisplayDisabled = 0x01, kStatusVerticalRetrace = 0x08;
constexpr uint64_t kLinePeriodTenthsUs = 635;
constexpr uint64_t kHorizontalRetraceTenthsUs = 100;
constexpr uint64_t kFramePeriodUs = 16'683;
constexpr uint64_t kVerticalRetraceUs = 1'200;

}  // namespace

void Video::Reset(Adapter adapter) {
  adapter_ = adapter;
  crtc_ = {};
  crtc_index_ = 0;
  generation_ = 0;
  now_us_ = 0;
  SetMode(adapter == Adapter::kMda ? 7 : 3);
}

Adapter Video::adapter() const {
  return adapter_;
}
bool Video::IsMonochrome() const {
  return adapter_ == Adapter::kMda;
}
uint8_t Video::mode() const {
  return mode_;
}
uint16_t Video::segment() const {
  return mode_ == 7 ? kMonoSegment : kColourSegment;
}

void Video::Changed() {
  ++generation_;
  machine().NoteActivity();
}

void Video::SetMode(uint8_t mode) {
  if (adapter_ == Adapter::kMda) {
    mode_ = 7;
  } else if (adapter_ == Adapter::kCga) {
    mode_ = 3;  // a CGA has no monochrome mode
  } else {
    mode_ = mode == 7 ? 7 : 3;
  }
  cells_.fill(kBlankCell);
  changed_rows_ = kAllScreenRows;
  cursor_address_ = 0;
  cursor_shape_ = mode_ == 7 ? kMonoNormalCursor : kColourNormalCursor;
  Changed();
}

bool Video::PageByte(uint16_t seg, uint16_t offset, uint32_t& index) const {
  // Addresses are linear, so B000:8000 reaches the colour page as it does on the PC.
  const uint32_t linear = (static_cast<uint32_t>(seg) << 4) + offset;
  const uint32_t page = static_cast<uint32_t>(segment()) << 4;
  if (linear < page || linear - page + 1 >= kPageBytes) return false;
  index = linear - page;
  return true;
}

uint16_t Video::ReadWord(uint16_t seg, uint16_t offset) const {
  uint32_t index = 0;
  if (!PageByte(seg, offset, index)) return 0xFFFF;
  if ((index & 1) == 0) return cells_[index / 2];
  // A word across two cells: the high byte of one and the low byte of the next.
  return static_cast<uint16_t>((cells_[index / 2] >> 8) | (cells_[index / 2 + 1] << 8));
}

void Video::WriteWord(uint16_t seg, uint16_t offset, uint16_t word) {
  uint32_t index = 0;
  if (!PageByte(seg, offset, index)) return;
  const uint32_t cell_index = index / 2;
  uint16_t& first = cells_[cell_index];
  uint16_t new_first = word;
  bool second_changed = false;
  if ((index & 1) != 0) {
    // A word across two cells: the high byte of one and the low byte of the next, which
    // may begin the next row.
    uint16_t& second = cells_[cell_index + 1];
    new_first = static_cast<uint16_t>((first & 0x00FF) | (word << 8));
    const uint16_t new_second = static_cast<uint16_t>((second & 0xFF00) | (word >> 8));
    second_changed = new_second != second;
    second = new_second;
    if (second_changed)
      changed_rows_ |= ScreenRowBit(static_cast<int>((cell_index + 1) / kScreenColumns));
  }
  const bool first_changed = new_first != first;
  first = new_first;
  if (first_changed) changed_rows_ |= ScreenRowBit(static_cast<int>(cell_index / kScreenColumns));
  if (first_changed || second_changed) Changed();
}

const std::array<uint16_t, kScreenCells>& Video::cells() const {
  return cells_;
}
uint64_t Video::generation() const {
  return generation_;
}
uint32_t Video::TakeChangedRows() {
  const uint32_t rows = changed_rows_;
  changed_rows_ = 0;
  return rows;
}

uint8_t Video::cursor_row() const {
  return static_cast<uint8_t>(cursor_address_ / kScreenColumns);
}
uint8_t Video::cursor_column() const {
  return static_cast<uint8_t>(cursor_address_ % kScreenColumns);
}

void Video::SetCursorPosition(uint8_t row, uint8_t column) {
  // The CRTC holds one address; a row below the page (25 and on) puts the cursor out
  // of sight, as programs do to hide it.
  const uint16_t address = static_cast<uint16_t>(row * kScreenColumns + column);
  if (address == cursor_address_) return;
  cursor_address_ = address;
  Changed();
}

uint16_t Video::cursor_shape() const {
  return cursor_shape_;
}

void Video::SetCursorShape(uint16_t shape) {
  if (shape == cursor_shape_) return;
  cursor_shape_ = shape;
  Changed();
}

bool Video::CursorVisible() const {
  if (cursor_address_ >= kScreenCells) return false;
  if (cursor_shape_ & kCursorDisable) return false;
  const uint8_t start = static_cast<uint8_t>((cursor_shape_ >> 8) & kCursorLineMask);
  const uint8_t end = static_cast<uint8_t>(cursor_shape_ & kCursorLineMask);
  // A start below the end shows nothing on an MDA (and on the later adapters in its
  // mode); a CGA would draw a split cursor, which is still a visible cursor.
  if (start > end && adapter_ != Adapter::kCga) return false;
  return true;
}

bool Video::MonoPorts() const {
  if (adapter_ == Adapter::kMda) return true;
  if (adapter_ == Adapter::kCga) return false;
  return mode_ == 7;
}

uint8_t Video::StatusPort() const {
  const uint64_t in_frame_us = now_us_ % kFramePeriodUs;
  if (in_frame_us >= kFramePeriodUs - kVerticalRetraceUs) {
    return kStatusDisplayDisabled | kStatusVerticalRetrace;
  }
  const uint64_t in_line = (now_us_ * 10) % kLinePeriodTenthsUs;
  return in_line >= kLinePeriodTenthsUs - kHorizontalRetraceTenthsUs ? kStatusDisplayDisabled : 0;
}

uint8_t Video::ReadCrtc(uint8_t index) const {
  switch (index) {
    case kCrtcCursorStart:
      return static_cast<uint8_t>(cursor_shape_ >> 8);
    case kCrtcCursorEnd:
      return static_cast<uint8_t>(cursor_shape_);
    case kCrtcCursorHigh:
      return static_cast<uint8_t>(cursor_address_ >> 8);
    case kCrtcCursorLow:
      return static_cast<uint8_t>(cursor_address_);
    default:
      return crtc_[index & kCrtcIndexMask];
  }
}

void Video::WriteCrtc(uint8_t index, uint8_t value) {
  uint16_t shape = cursor_shape_;
  uint16_t address = cursor_address_;
  switch (index) {
    case kCrtcCursorStart:
      shape = static_cast<uint16_t>((shape & 0x00FF) | (value << 8));
      break;
    case kCrtcCursorEnd:
      shape = static_cast<uint16_t>((shape & 0xFF00) | value);
      break;
    case kCrtcCursorHigh:
      address = static_cast<uint16_t>((address & 0x00FF) | (value << 8));
      break;
    case kCrtcCursorLow:
      address = static_cast<uint16_t>((address & 0xFF00) | value);
      break;
    default:
      crtc_[index & kCrtcIndexMask] = value;
      return;
  }
  if (shape == cursor_shape_ && address == cursor_address_) return;
  cursor_shape_ = shape;
  cursor_address_ = address;
  Changed();
}

uint8_t Video::In(uint16_t port) {
  const bool mono = MonoPorts();
  const uint16_t index_port = mono ? kMonoCrtcIndex : kColourCrtcIndex;
  const uint16_t data_port = mono ? kMonoCrtcData : kColourCrtcData;
  const uint16_t status_port = mono ? kMonoStatus : kColourStatus;
  if (port == index_port) return crtc_index_;
  if (port == data_port) return ReadCrtc(crtc_index_);
  if (port == status_port) return StatusPort();
  return 0xFF;
}

void Video::Out(uint16_t port, uint8_t value) {
  const bool mono = MonoPorts();
  if (port == (mono ? kMonoCrtcIndex : kColourCrtcIndex)) {
    crtc_index_ = static_cast<uint8_t>(value & kCrtcIndexMask);
  } else if (port == (mono ? kMonoCrtcData : kColourCrtcData)) {
    WriteCrtc(crtc_index_, value);
  }
}

void Video::Advance(uint64_t now_us) {
  now_us_ = now_us;
}

}  // namespace pc
