// The TONO port: one 8250/16450 UART on COM1-COM4, its receive interrupt and the 32 KiB
// receive ring.
//
// OpenTonoPort finds the port in the BIOS data area (a missing port ends the program with
// exit code 255), sets speed and framing through the BIOS, hooks the port's IRQ and fills
// the ring with line feeds. RxInterruptHandler keeps only line feeds and 32-126, breaks
// lines after 78 characters and, in the AMTOR modes, flips OwnTextMark at every "+?"
// change-over; it alone writes RxHead (RxTail only when the ring is full). The receive
// pump consumes with ReadRxChar; browse and print read RxRing by index up to RxHead.
// Sending polls the transmitter and ignores CTS; the transmit pump tests ClearToSend
// itself. While the port is not open every operation does nothing and queries answer
// false or 0.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "pc/machine/machine.h"

namespace dorv {

inline constexpr uint16_t kRxRingSize = 32768;
inline constexpr uint16_t kRxRingLast = kRxRingSize - 1;
// No stored line is longer than the receive window.
inline constexpr uint8_t kRxLineLength = 78;
// OR-ed into received characters that are the own station's echoed text.
inline constexpr uint8_t kOwnTextBit = 0x80;
// Longest command SendTonoString passes on.
inline constexpr std::size_t kMaxTonoString = 80;

struct SerialPortState {
  bool PortOpen = false;
  bool IrqInstalled = false;
  uint8_t PortNumber = 1;   // n of COMn
  uint16_t PortBase = 0;    // UART base address
  uint16_t DrainDelay = 0;  // milliseconds, about three character times
  pc::InterruptHandler SavedVector = nullptr;
  uint16_t RxHead = 0;  // next write; the handler's
  uint16_t RxTail = 0;  // next read; the receive pump's
  bool RxWrapped = false;
  uint8_t RxColumn = 1;     // the handler's position on the current line, 1 after a LF
  uint8_t OwnTextMark = 0;  // 0 or kOwnTextBit
  uint8_t PrevRxChar = 0;   // last stored character, for the "+?" test
};
SerialPortState& serial_port();

// The receive ring; a fresh ring holds line feeds only.
extern std::array<uint8_t, kRxRingSize> RxRing;

// Port state back to closed and a fresh ring of line feeds (the vector and mask are not
// touched: tests and the start of the program begin on a fresh machine).
void ResetSerialPort();

// parity: 0 odd, 1 even, 2 none; data_bits 7 or 8; stop_bits 1 or 2 (any other value
// gives none, 8 and 1). A port outside 1-4 counts as missing.
void OpenTonoPort(uint8_t port, uint16_t speed_bps, uint8_t parity, uint8_t data_bits,
                  uint8_t stop_bits);
void CloseTonoPort();
void SetOut2(bool on);
void SetRts(bool on);
void SetDtr(bool on);
void SetRxInterrupt(bool on);
void HookRxInterrupt(bool on);
void ResetRxRing();
bool ClearToSend();
bool TxHoldingEmpty();
bool RxAvailable();
uint8_t ReadRxChar();
void DiscardRxChars();
void SendTonoByte(uint8_t byte);
void SendTonoString(std::string_view text);

// The port's interrupt handler, as it sits in the vector table.
void RxInterruptHandler();

}  // namespace dorv
