// The AMTOR (CCIR 476) code: seven units a character, always four marks and three
// spaces, so that a unit turned by noise shows. Its 35 combinations are ITA2's 32
// (letters, figures and the shifts come from ITA2, through the Baudot encoder and
// decoder) and three of its own: the idle signals alpha and beta, and the repetition
// signal RQ. The ARQ control signals are traffic combinations that only the receiving
// station sends. A code's value is its units with the first on air as bit 6 (the way
// the standard's table is read, mark as 1).
#pragma once

#include <cstdint>

namespace tono::modem::amtor {

inline constexpr uint8_t kAlpha = 0x0F;  // idle alpha, phasing signal 1
inline constexpr uint8_t kBeta = 0x33;   // idle beta
inline constexpr uint8_t kRq = 0x66;     // repetition, phasing signal 2
inline constexpr uint8_t kCs1 = 0x65;    // ARQ: CS1 and CS2 in turns ask for the next block; the
inline constexpr uint8_t kCs2 = 0x6A;    // same one again as last time asks for a repeat
inline constexpr uint8_t kCs3 = 0x59;    // ARQ: change-over, the receiving station sends
inline constexpr int kUnits = 7;
inline constexpr int kMarks = 4;

// Four marks of seven: a combination of the code.
bool IsValid(uint8_t code);
// The same with marks and spaces swapped: the selective call of SEL-FEC (3 marks).
inline uint8_t Inverted(uint8_t code) {
  return static_cast<uint8_t>(~code & 0x7F);
}
// The combination of an ITA2 code (first bit in bit 0, as tono/modem/baudot.h has it).
uint8_t FromBaudot(uint8_t ita2);
// The ITA2 code of a combination; false for alpha, beta, RQ and invalid ones.
bool ToBaudot(uint8_t code, uint8_t& ita2);

}  // namespace tono::modem::amtor
