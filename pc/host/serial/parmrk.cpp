#include "pc/host/serial/parmrk.h"

namespace pc::host {

namespace {
constexpr uint8_t kMarkByte = 0xFF;
}  // namespace

int ParmrkDecoder::Feed(uint8_t in, MarkedByte (&out)[2]) {
  switch (state_) {
    case State::kData:
      if (in == kMarkByte) {
        state_ = State::kAfterFf;
        return 0;
      }
      out[0] = {in, false, false};
      return 1;
    case State::kAfterFf:
      if (in == kMarkByte) {
        state_ = State::kData;
        out[0] = {kMarkByte, false, false};
        return 1;
      }
      if (in == 0x00) {
        state_ = State::kAfterFf00;
        return 0;
      }
      state_ = State::kData;
      out[0] = {kMarkByte, false, false};
      out[1] = {in, false, false};
      return 2;
    case State::kAfterFf00:
      state_ = State::kData;
      if (in == 0x00) {
        out[0] = {0x00, false, true};
      } else {
        out[0] = {in, true, false};
      }
      return 1;
  }
  return 0;
}

}  // namespace pc::host
