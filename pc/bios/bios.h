// The PC BIOS services the programs call, with the registers' meaning as arguments and
// results, and the BIOS data area.
//
//   int 10h  video: 00h set mode, 01h cursor shape, 02h set cursor position, 03h read
//            cursor (CX shape, DX row/column), 0Fh current mode (AL mode, AH 80
//            columns, BH page 0); the adapter queries answered by adapter type:
//            AX=1C00h (VGA: AL=1Ch), AX=1200h BL=32h (VGA: AL=12h), AH=12h BL=10h
//            (EGA and VGA: CX changed).
//   int 14h  function 00h: initialise a port (AL speed/parity/stop/data bits, DX port
//            0-3) through its UART's registers; AH line status, AL modem status.
//            03h: the same status without initialising. A port missing from the data
//            area answers AH 80h (time-out).
//   int 16h  00h read a key (waits with interrupts on, pumping the machine), 01h test
//            for a key (ZF set when none; a service point and an idle key test), 02h
//            shift flags (AL 0). 10h-12h are taken as 00h-02h.
//   int 17h  00h print AL, 01h initialise, 02h status (DX printer 0-1; AH status).
//   int 33h  00h reset (AX FFFFh and BX 2 when a mouse is present, else AX 0), 03h
//            buttons (BX) and position, 0Bh motion counters (CX, DX, signed mickeys).
//
// Data area (segment 40h): the serial port base addresses at 0000h-0006h, each present
// port at its own word (COMn at 2 x (n - 1)) and a missing one 0; the printer ports at
// 0008h and 000Ah (0 when no printer is attached); the equipment word at 0010h with the
// number of serial ports (bits 9-11) and printers (bits 14-15).
#pragma once

#include <cstdint>

#include "pc/bios/regs.h"

namespace pc::bios {

void Int10(Regs& r);
void Int14(Regs& r);
void Int16(Regs& r);
void Int17(Regs& r);
void Int33(Regs& r);

// The keyboard's pasted text (keyboard.h): whether the key int 16h read last came from
// a paste, and dropping the rest of the paste at once.
bool LastKeyPasted();
void DropPastedKeys();

inline constexpr uint16_t kDataAreaSegment = 0x0040;
inline constexpr uint16_t kDataAreaComBase = 0x0000, kDataAreaLptBase = 0x0008,
                          kDataAreaEquipment = 0x0010;
inline constexpr uint16_t kDataAreaBytes = 256;

// A word of the BIOS data area, 0040:offset; beyond the area reads 0 and writes vanish.
uint16_t DataAreaWord(uint16_t offset);
void SetDataAreaWord(uint16_t offset, uint16_t value);
// All zero again (before the boot fills it).
void ResetDataArea();

// Called after every mode set (int 10h function 00h): the run-time's console takes the
// whole screen as its window again, as a mode set leaves it.
void SetVideoModeHook(void (*hook)());

// The BIOS's own interrupt handlers for the hardware IRQs that no program hooked: they
// send the end of interrupt, so a stray request never blocks its level.
void InstallDefaultVectors();

}  // namespace pc::bios
