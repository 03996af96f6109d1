#include "tono/modem/amtor_code.h"

#include <bit>

namespace tono::modem::amtor {
namespace {

// Indexed by ITA2 code: blank, E, LF, A, space, S, I, U, CR, D, R, J, N, F, C, K, T, Z,
// L, W, H, Y, P, Q, O, B, G, FIGS, M, X, V, LTRS.
constexpr uint8_t kOfBaudot[32] = {0x6A, 0x56, 0x6C, 0x47, 0x5C, 0x4B, 0x4D, 0x4E, 0x78, 0x53, 0x55,
                                   0x17, 0x59, 0x1B, 0x1D, 0x1E, 0x74, 0x63, 0x65, 0x27, 0x69, 0x2B,
                                   0x2D, 0x2E, 0x71, 0x72, 0x35, 0x36, 0x39, 0x3A, 0x3C, 0x5A};

}  // namespace

bool IsValid(uint8_t code) {
  return code < 0x80 && std::popcount(code) == kMarks;
}

uint8_t FromBaudot(uint8_t ita2) {
  return kOfBaudot[ita2 & 0x1F];
}

bool ToBaudot(uint8_t code, uint8_t& ita2) {
  for (uint8_t i = 0; i < 32; ++i) {
    if (kOfBaudot[i] == code) {
      ita2 = i;
      return true;
    }
  }
  return false;
}

}  // namespace tono::modem::amtor
