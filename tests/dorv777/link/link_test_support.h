// Test support for the link and traffic tests: fresh module state, the TONO port opened
// as the program opens it, a readable trace of what went out on the line, and a small
// program main that runs a test's scenario on the scripted PC.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dorv777/control/tono_init.h"
#include "dorv777/link/serial_port.h"
#include "dorv777/link/tono_commands.h"
#include "dorv777/reset_modules.h"
#include "dorv777/station/mouse.h"
#include "dorv777/station/settings.h"
#include "dorv777/status/status_line.h"
#include "dorv777/traffic/receive_window.h"
#include "dorv777/traffic/type_ahead.h"
#include "screen/screen.h"
#include "tests/harness/harness.h"

namespace linktest {

inline void ResetModules() {
  dorv::ResetAllModules();
}

// What start-up does before the main loop: screen, mouse, the port at 1200 8N1 with
// DTR, the interrupt and RTS on, and the type-ahead window current.
inline void StartLikeTheProgram(uint8_t port = 1, uint16_t speed_bps = 1200) {
  ResetModules();
  screen::InitScreen();
  dorv::InitMouse();
  dorv::OpenTonoPort(port, speed_bps, 2, 8, 1);
  dorv::SetDtr(true);
  dorv::SetRxInterrupt(true);
  dorv::SetRts(true);
  screen::PushWindow(2, 17, 79, 24);
  screen::PushColour(15, 0);
}

// Bytes as a reader would write them down: control bytes by name, and between two
// bytes that left more than 30 ms apart the pause rounded to 25 ms, e.g.
// "<CAN><ESC>O1 [125] <ESC>O2". A byte takes 8.3 ms at 1200 bit/s, so bytes of one
// command never show a pause.
inline std::string Trace(const std::vector<harness::ScriptedLine::Sent>& sent) {
  std::string out;
  for (std::size_t i = 0; i < sent.size(); ++i) {
    if (i > 0) {
      const uint64_t gap_us = sent[i].at_us - sent[i - 1].at_us;
      if (gap_us > 30'000) {
        const uint64_t gap_ms = (gap_us / 1000 + 12) / 25 * 25;
        out += " [" + std::to_string(gap_ms) + "] ";
      }
    }
    const uint8_t b = sent[i].byte;
    switch (b) {
      case 27:
        out += "<ESC>";
        break;
      case 24:
        out += "<CAN>";
        break;
      case 9:
        out += "<TAB>";
        break;
      case 13:
        out += "<CR>";
        break;
      case 10:
        out += "<LF>";
        break;
      default:
        if (b >= 32 && b <= 126) {
          out += static_cast<char>(b);
        } else {
          out += "<" + std::to_string(b) + ">";
        }
    }
  }
  return out;
}

// The scenario ScenarioMain runs after StartLikeTheProgram.
inline std::function<void()>& Scenario() {
  static std::function<void()> scenario;
  return scenario;
}

inline int ScenarioMain() {
  StartLikeTheProgram();
  Scenario()();
  dorv::CloseTonoPort();
  return 0;
}

// Runs a scenario to its end on a fresh scripted PC.
inline void RunScenario(harness::Pc& pc, std::function<void()> scenario,
                        uint64_t max_us = 60'000'000) {
  Scenario() = std::move(scenario);
  pc.Start(ScenarioMain);
  ASSERT_TRUE(pc.RunToEnd(max_us)) << "the scenario did not end";
}

// The received bytes waiting in the ring, consumed in order.
inline std::string DrainRing() {
  std::string out;
  while (dorv::RxAvailable()) out += static_cast<char>(dorv::ReadRxChar());
  return out;
}

// Text as the ring holds the own station's echo: bit 7 set on every character.
inline std::string Own(std::string_view text) {
  std::string out;
  for (const char c : text) out += static_cast<char>(static_cast<uint8_t>(c) | 0x80);
  return out;
}

}  // namespace linktest
