#include "dorv777/sign_on.h"

#include <array>
#include <string_view>

#include "dorv777/station/config_block_data.h"
#include "dorv777/station/mouse.h"
#include "dorv777/station/settings.h"
#include "dorv777/station/text.h"
#include "pc/rt/console.h"
#include "screen/key_codes.h"
#include "screen/screen.h"

namespace dorv {
namespace {

constexpr uint8_t kBlink = 128;
constexpr uint8_t kWelcomeRow = 25;
constexpr uint8_t kWelcomeCentre = 40;
constexpr std::size_t kWelcomeLength = 20;
constexpr uint16_t kBeforeTitle_ms = 500;
constexpr uint16_t kTitleColourPause_ms = 1000;
constexpr uint16_t kBetweenLetters_ms = 150;
constexpr uint16_t kAfterTitle_ms = 500;

// Three nested frames, the outer one 5,3 - 76,14.
struct Frame {
  uint8_t x1, y1, x2, y2;
};
constexpr Frame kFrames[] = {{5, 3, 76, 14}, {7, 4, 74, 13}, {9, 5, 72, 12}};

// The title DORV-777 in rows 7-10: '#' is a blank cell in the title colours, '-' an
// upper-half block; each glyph is drawn whole, a letter at a time.
constexpr uint8_t kTitleTopRow = 7;
constexpr int kGlyphRows = 4;
struct Glyph {
  uint8_t column;
  std::array<std::string_view, kGlyphRows> rows;
};
constexpr Glyph kTitle[] = {
    {11, {"#####", "##  ##", "##  ##", "#####"}},    // D
    {19, {" #### ", "##  ##", "##  ##", " #### "}},  // O
    {27, {"#####", "##  ##", "#####", "##  ##"}},    // R
    {35, {"##  ##", "##  ##", " #### ", "  ##"}},    // V
    {43, {"", "----", "", ""}},                      // dash
    {49, {"######", "    ##", "   ##", "  ##"}},     // 7
    {57, {"######", "    ##", "   ##", "  ##"}},     // 7
    {65, {"######", "    ##", "   ##", "  ##"}},     // 7
};
constexpr char kUpperHalfBlock = static_cast<char>(223);

void WriteAt(uint8_t column, uint8_t row, std::string_view text) {
  pc::rt::GotoXY(column, row);
  pc::rt::Write(text);
}

void DrawGlyph(const Glyph& glyph) {
  for (int r = 0; r < kGlyphRows; ++r) {
    const std::string_view row = glyph.rows[static_cast<std::size_t>(r)];
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (row[c] == ' ') continue;
      const char cell = row[c] == '-' ? kUpperHalfBlock : ' ';
      WriteAt(static_cast<uint8_t>(glyph.column + c), static_cast<uint8_t>(kTitleTopRow + r),
              std::string_view(&cell, 1));
    }
  }
}

void WaitForKeyOrButton() {
  for (;;) {
    if (pc::rt::KeyPressed()) return;
    if (MouseActivity()) {
      const uint8_t code = MouseKey();
      if (code == screen::kMouseLeft || code == screen::kMouseRight || code == screen::kMouseBoth)
        return;
    }
  }
}

}  // namespace

void ShowSignOn() {
  const config::ConfigSettings& cfg = ConfigBlock.Settings;
  screen::PushWindow(1, 1, screen::kScreenColumns, screen::kScreenRows);
  screen::PushCursor(screen::CursorCode::kHidden);
  screen::PushColour(cfg.MainMenuBackground, cfg.OverallBackground);
  pc::rt::ClrScr();

  for (const Frame& f : kFrames) screen::DrawFrame(f.x1, f.y1, f.x2, f.y2);

  screen::PushColour(cfg.MessageForeground, cfg.OverallBackground);
  pc::rt::PString<14> version(" Version ");
  AppendText(version, std::string_view(ConfigBlock.ProgramVersion, config::kVersionLength));
  version.Append(' ');
  WriteAt(33, 12, version.view());
  WriteAt(27, 14, " CONTROLLER FOR TONO \xE9-777 ");
  screen::PopColour();

  const StationSettings& station = Settings();
  if (!station.StationCall.empty()) {
    pc::rt::PString<kWelcomeLength> welcome("Welcome ");
    AppendText(welcome, station.StationCall.view());
    WriteAt(static_cast<uint8_t>(kWelcomeCentre - (welcome.size() - 1) / 2), kWelcomeRow,
            welcome.view());
  }

  pc::rt::Delay(kBeforeTitle_ms);
  screen::PushColour(cfg.OverallBackground, cfg.SubMenuBackground);
  pc::rt::Delay(kTitleColourPause_ms);
  bool first = true;
  for (const Glyph& glyph : kTitle) {
    if (!first) pc::rt::Delay(kBetweenLetters_ms);
    first = false;
    screen::Tick();
    DrawGlyph(glyph);
  }
  screen::PopColour();
  pc::rt::Delay(kAfterTitle_ms);

  screen::PushColour(cfg.MessageForeground, cfg.OverallBackground);
  WriteAt(25, 22, "Turn on \xE9-777 then press any key");
  screen::PopColour();
  screen::PushColour(static_cast<uint8_t>(cfg.MainMenuBackground + kBlink), cfg.OverallBackground);
  WriteAt(30, 22, "on");
  screen::PopColour();

  screen::FlushKeyboard();
  WaitForKeyOrButton();
  screen::PopColour();
  screen::PopWindow();
  screen::FlushKeyboard();
  screen::PopCursor();
}

}  // namespace dorv
