// The entry functions of the fuzz targets. Each takes one input of any length and
// content, runs it through a reader of outside input and checks what that reader
// promises (fuzz_check.h). The libFuzzer targets call them, and the corpus test of the
// normal build feeds them the inputs kept in fuzz/corpus/<target>/.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

// DORV777.CFG: the 63-byte record decoder, and LoadSetup on a file of the input's
// length and content.
void RunSetupFile(const uint8_t* data, std::size_t size);

// DORV777.BFR: the 755-byte record decoder, LoadMessageBuffers on a file of the
// input's length and content, and the saved file read back.
void RunMessageBuffers(const uint8_t* data, std::size_t size);

// The serial line into DORV777: the UART, RxInterruptHandler, RxRing, the receive
// window and the call capture, on the virtual PC.
void RunReceivePath(const uint8_t* data, std::size_t size);

// The call capture alone, character by character, and DeriveSelcal and
// TrimPortableCall on arbitrary text.
void RunCallCapture(const uint8_t* data, std::size_t size);

// DORV.LOG of any length and content: the log viewer's page index, page loading and
// search, also on a file that shrinks while it is open.
void RunLogPages(const uint8_t* data, std::size_t size);

// Browse mode: any ring of received text walked with any browse keys while text
// arrives, and the range a save would write.
void RunBrowse(const uint8_t* data, std::size_t size);

// The unit stand-in's reading of what the PC sends, with the gaps between bytes.
void RunCommandParser(const uint8_t* data, std::size_t size);

// DORV777.EXE for CONFIGDO: the block scan, the read, the version check and a save,
// on a program file of the input's contents.
void RunConfigBlock(const uint8_t* data, std::size_t size);

// Keys and mouse events into the menu bar, the pull-downs and their entry fields.
void RunMenuKeys(const uint8_t* data, std::size_t size);

// The host runner's environment table (DORV_*, COMSPEC, SHELL) -> the host settings.
void RunHostEnvironment(const uint8_t* data, std::size_t size);

// A DOS name, as a program passes it, through the file layer onto drive C:'s directory.
void RunDosNames(const uint8_t* data, std::size_t size);

// The terminal's size and description, and frames of the screen, into the renderer.
void RunRenderer(const uint8_t* data, std::size_t size);

// Bytes from the user's terminal, decoded into keys, into the whole of DORV777.
void RunDispatch(const uint8_t* data, std::size_t size);

// Bytes from the user's terminal, decoded into keys, into the line editor of the fields.
void RunLineEditor(const uint8_t* data, std::size_t size);

// Bytes from an RFC 2217 server into the client's side of a network COM port.
void RunComPortClient(const uint8_t* data, std::size_t size);

}  // namespace fuzz
