// The set-up file DORV777.CFG: its exact record, loading, saving, and damaged files.
#include "dorv777/station/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "dorv777/station/directories.h"
#include "pc/rt/files.h"
#include "tests/dorv777/core_test_support.h"
#include "tests/dorv777/program_under_test.h"

namespace {

using coretest::CfgRecord;
using harness::Pc;

// What the body saw, copied out for the checks after the run. The flag done is set as the body's
// last step, so it tells a complete run from one that stopped on the way.
struct Loaded {
  bool done = false;
  bool found = false;
  dorv::StationSettings settings;
};
Loaded loaded;

// Start-up's share of the set-up file: directories, then LoadSetup; then more.
void LoadThen(
    Pc& pc, std::function<void()> more = [] {}) {
  loaded = {};
  dorv777_test::StartBody(pc, [more] {
    dorv::FindStartAndDataDirs();
    dorv::ResetDirectories();
    dorv::LoadSetup();
    loaded.found = dorv::SetupFound();
    // Copied before more() runs, so loaded.settings holds what LoadSetup produced, whatever more()
    // changes or saves afterwards.
    loaded.settings = dorv::Settings();
    more();
    loaded.done = true;
  });
  ASSERT_TRUE(pc.RunToEnd(10'000'000));
  ASSERT_TRUE(loaded.done);
}

// These values are also the ones that single damaged fields fall back to in the tests further
// down.
TEST(SettingsTest, MissingFileKeepsTheDefaults) {
  Pc pc;
  LoadThen(pc);
  EXPECT_FALSE(loaded.found);
  const dorv::StationSettings& s = loaded.settings;
  EXPECT_EQ(s.UtcOffset, 0);
  EXPECT_TRUE(s.StationCall.empty());
  EXPECT_EQ(s.SelFecCode, "CQCQ");
  EXPECT_EQ(s.ToneDigit, '1');
  EXPECT_TRUE(s.AutoCall);
  EXPECT_FALSE(s.AntiNoise);
  EXPECT_TRUE(s.UsOnSpace);
  EXPECT_TRUE(s.WordMode);
  EXPECT_EQ(s.TonoMode, 2);
  EXPECT_EQ(pc.Row(25), std::string(80, ' ')) << "no message for a missing file";
}

// A new station starts on the host's UTC offset (TZ in the POSIX form the host gives);
// a set-up file's own offset wins, and an offset the settings cannot hold is ignored.
TEST(SettingsTest, NewStationTakesTheHostsUtcOffset) {
  // UtcOffset has the sign of the POSIX form, in which hours east are negative: UTC-1 gives -1 and
  // UTC5 gives 5. The summer part of CET-1CEST does not count. -13 lies outside the range and a
  // zone name holds no offset, so both leave 0. In the last case the file's 3 beats the host's -2.
  struct {
    const char* tz;
    bool with_file;
    int16_t offset;
  } cases[] = {
      {"UTC-1", false, -1}, {"UTC5", false, 5},   {"CET-1CEST", false, -1},
      {"UTC0", false, 0},   {"UTC-13", false, 0}, {"Europe/Berlin", false, 0},
      {"UTC-2", true, 3},
  };
  for (const auto& c : cases) {
    harness::Options options;
    options.environment["TZ"] = c.tz;
    Pc pc(options);
    if (c.with_file) pc.WriteFile("DORV777.CFG", CfgRecord().Utc(3).bytes);
    LoadThen(pc);
    EXPECT_EQ(loaded.settings.UtcOffset, c.offset) << c.tz << (c.with_file ? " with a file" : "");
  }
}

TEST(SettingsTest, SavedRecordIsTheExactLayout) {
  Pc pc;
  // Runs inside the program after the first load: it changes four settings, saves them, and loads
  // them back.
  LoadThen(pc, [] {
    dorv::Settings().StationCall = "DL1ABC/QRP";
    dorv::Settings().ArqCode = "DABC";
    dorv::Settings().UtcOffset = int16_t{-5};
    dorv::Settings().TonoMode = 3;
    dorv::SaveSetup();
    const dorv::StationSettings saved = dorv::Settings();
    // Emptied between saving and loading, so that the values compared below can only have come
    // from the file.
    dorv::Settings() = {};
    dorv::LoadSetup();
    EXPECT_TRUE(dorv::SetupFound());
    // Compares whole structures, so bytes behind the end of each string must match as well, not
    // only the visible text.
    EXPECT_EQ(std::memcmp(&dorv::Settings(), &saved, sizeof saved), 0) << "read back unchanged";
  });
  const std::string expected = CfgRecord{}.Call("DL1ABC/QRP").Arq("DABC").Utc(-5).Mode(3).bytes;
  EXPECT_EQ(pc.ReadFile("DORV777.CFG"), expected);
  // Strings are stored as a length byte followed by their characters: byte 52 holds 4, and bytes
  // 53 to 56 hold DABC.
  EXPECT_EQ(pc.ReadFile("DORV777.CFG").substr(52, 5), std::string("\4DABC"));
}

// Every byte of a record read comes back out unchanged, the bytes beyond each string's
// length included.
TEST(SettingsTest, LoadAndSaveKeepEveryByte) {
  CfgRecord record;
  // Byte 57 is the tone digit, kept as a character, and byte 58 is the AutoCall switch. The values
  // differ from the defaults, so a field that was not read would show.
  record.Call("DL1ABC/QRP").Arq("DABC").Utc(11).Mode(6).Byte(57, '5').Byte(58, 0);
  record.Str(13, 16, "ABCDEFGHIJKLMNOP").Str(30, 16, "XY").Str(47, 4, "KLMN");
  // The string at byte 30 has its two characters in bytes 31 and 32, and its room goes on to byte
  // 46. Bytes 33 to 46 get differing letters, which a load or save that copied only the text would
  // lose.
  for (std::size_t i = 33; i < 47; ++i) record.Byte(i, static_cast<uint8_t>('a' + i % 26));
  Pc pc;
  pc.WriteFile("DORV777.CFG", record.bytes);
  LoadThen(pc, [] { dorv::SaveSetup(); });
  EXPECT_TRUE(loaded.found);
  EXPECT_EQ(loaded.settings.StationCall, "DL1ABC/QRP");
  EXPECT_EQ(loaded.settings.ArqCode, "DABC");
  EXPECT_EQ(loaded.settings.SelcalOffCode, "XY");
  EXPECT_EQ(loaded.settings.UtcOffset, 11);
  EXPECT_EQ(loaded.settings.TonoMode, 6);
  EXPECT_EQ(loaded.settings.ToneDigit, '5');
  EXPECT_FALSE(loaded.settings.AutoCall);
  EXPECT_EQ(pc.ReadFile("DORV777.CFG"), record.bytes);
}

TEST(SettingsTest, SaveGoesToTheStartDirectoryAfterADirectoryChange) {
  Pc pc;
  // With USERDATA present, the start directory, the data directory and, after the later ChDir, the
  // current directory are three different places. Only then do the checks at the end tell which of
  // them SaveSetup uses.
  pc.WriteFile("STATION/USERDATA/DORV.LOG", "");
  pc.WriteFile("ELSEWHERE/README", "");
  loaded = {};
  dorv777_test::StartBody(pc, [] {
    pc::rt::ChDir("C:\\STATION");
    dorv::FindStartAndDataDirs();
    dorv::ResetDirectories();  // USERDATA is now current
    dorv::LoadSetup();
    // A save under a bare file name would now end up in ELSEWHERE.
    pc::rt::ChDir("C:\\ELSEWHERE");  // as after a DOS shell
    dorv::Settings().StationCall = "PA3XYZ";
    dorv::SaveSetup();
    loaded.done = true;
  });
  ASSERT_TRUE(pc.RunToEnd(10'000'000));
  ASSERT_TRUE(loaded.done);
  // No set-up file was there to load, so all other fields are written with their default values.
  EXPECT_EQ(pc.ReadFile("STATION/DORV777.CFG"), CfgRecord{}.Call("PA3XYZ").bytes);
  EXPECT_FALSE(pc.FileExists("STATION/USERDATA/DORV777.CFG"));
  EXPECT_FALSE(pc.FileExists("ELSEWHERE/DORV777.CFG"));
}

TEST(SettingsTest, SaveErrorIsShownAndTheSettingsStay) {
  Pc pc;
  // Writing a file below that name makes DORV777.CFG a directory, so it can be neither read nor
  // written as a file.
  pc.WriteFile("DORV777.CFG/blocked", "");  // a directory where the file should be
  loaded = {};
  dorv777_test::StartBody(pc, [] {
    dorv::FindStartAndDataDirs();
    dorv::ResetDirectories();
    dorv::LoadSetup();
    dorv::Settings().StationCall = "G4ABC";
    dorv::SaveSetup();
    loaded.settings = dorv::Settings();
    loaded.done = true;
  });
  // Stops in the middle of the error display, so that row 25 can be read while the message is
  // still up.
  pc.RunMs(500);
  EXPECT_TRUE(pc.Row(25).find("File access denied") != std::string::npos) << pc.Row(25);
  // One beep in all: the save's error sounds, while the load that failed before it stays silent.
  EXPECT_EQ(coretest::ErrorBeepsSince(pc, 0), 1);
  ASSERT_TRUE(pc.RunToEnd(5'000'000));
  EXPECT_GE(pc.now_ms(), 2000u) << "the error stays for 2 s";
  EXPECT_EQ(pc.Row(25), std::string(80, ' ')) << "and is taken away again";
  // A failed save does not undo the change in memory, so the user can go on working with it.
  EXPECT_EQ(loaded.settings.StationCall, "G4ABC");
}

// Files of the wrong size: a short one is no set-up file at all, of a longer one the
// first record counts.
TEST(SettingsTest, ShortAndLongFiles) {
  struct Case {
    const char* name;
    std::string bytes;
    bool found;
    const char* call;
  };
  // A complete record of 63 bytes. Cutting it to 62 tests the nearest size that is too short, and
  // appending to it tests that the bytes after the first record are left alone.
  const std::string good = CfgRecord{}.Call("DL1ABC").bytes;
  const Case cases[] = {
      {"empty", "", false, ""},
      {"62 bytes", good.substr(0, 62), false, ""},
      {"63 bytes", good, true, "DL1ABC"},
      {"63 bytes and more", good + "trailing junk" + good, true, "DL1ABC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pc pc;
    pc.WriteFile("DORV777.CFG", c.bytes);
    LoadThen(pc);
    EXPECT_EQ(loaded.found, c.found);
    EXPECT_EQ(loaded.settings.StationCall, c.call);
    // Holds in every case, since the default and the record written here have the same code.
    EXPECT_EQ(loaded.settings.SelFecCode, "CQCQ");
    EXPECT_EQ(pc.Row(25), std::string(80, ' ')) << "the read's error is not shown";
  }
}

// A record with values out of range: each such field falls back to its default, a
// length byte is cut to its room; the other fields keep what the file says.
TEST(SettingsTest, DamagedFieldsAreRepairedFieldByField) {
  using Check = std::function<void(const dorv::StationSettings&)>;
  // damage spoils a sound record in place, and check looks at what decoding made of it.
  struct Case {
    const char* name;
    std::function<void(CfgRecord&)> damage;
    Check check;
  };
  // Bytes 2, 13, 30, 47 and 52 are the length bytes of the five strings, 57 is the tone digit and
  // 58 to 61 are the switches. A length beyond the room is cut: 200 becomes 10 for the call and
  // 255 becomes 16 for SELCAL. A character that cannot be typed costs the whole string, which
  // returns to its default: empty, or CQCQ for SEL-FEC. UTC offsets run from -12 to 11, modes end
  // at 6, and tone digits 0 and 7 are both outside the range.
  const Case cases[] = {
      {"call length 200", [](CfgRecord& r) { r.Call("ABCDEFGHIJ").Byte(2, 200); },
       [](const dorv::StationSettings& s) {
         EXPECT_EQ(s.StationCall, "ABCDEFGHIJ");
         // The comparison above could pass on the text alone; the stored length has to be right as
         // well, because it is what gets saved again.
         EXPECT_EQ(s.StationCall.length, 10) << "the record itself is sound again";
       }},
      {"SELCAL length 255", [](CfgRecord& r) { r.Str(13, 16, std::string(16, 'Q')).Byte(13, 255); },
       [](const dorv::StationSettings& s) { EXPECT_EQ(s.SelcalOnCode.length, 16); }},
      // A string the entry fields could never type would go to the unit raw.
      {"ESC in the call", [](CfgRecord& r) { r.Call("A\x1bM6"); },
       [](const dorv::StationSettings& s) { EXPECT_TRUE(s.StationCall.empty()); }},
      {"byte 127 in SELCAL", [](CfgRecord& r) { r.Str(13, 16, "AB\x7f"); },
       [](const dorv::StationSettings& s) { EXPECT_TRUE(s.SelcalOnCode.empty()); }},
      {"byte 200 in SEL-FEC", [](CfgRecord& r) { r.Str(47, 4, "\xc8XYZ"); },
       [](const dorv::StationSettings& s) { EXPECT_EQ(s.SelFecCode, "CQCQ"); }},
      {"NUL inside the length of ARQ", [](CfgRecord& r) { r.Arq("WX").Byte(52, 3); },
       [](const dorv::StationSettings& s) { EXPECT_TRUE(s.ArqCode.empty()); }},
      {"control bytes beyond the length are kept",
       [](CfgRecord& r) { r.Str(30, 16, "AB\x1b").Byte(30, 2); },
       [](const dorv::StationSettings& s) {
         EXPECT_EQ(s.SelcalOffCode, "AB");
         // The third character lies behind the length of 2, so it is no part of the text and does
         // not make the string invalid.
         EXPECT_EQ(s.SelcalOffCode.chars[2], 0x1b);
       }},
      {"ARQ length 5", [](CfgRecord& r) { r.Arq("WXYZ").Byte(52, 5); },
       [](const dorv::StationSettings& s) { EXPECT_EQ(s.ArqCode, "WXYZ"); }},
      {"mode 7", [](CfgRecord& r) { r.Mode(7); },
       [](const dorv::StationSettings& s) { EXPECT_EQ(s.TonoMode, 2); }},
      {"mode 255", [](CfgRecord& r) { r.Mode(255); },
       [](const dorv::StationSettings& s) { EXPECT_EQ(s.TonoMode, 2); }},
      {"UTC +12", [](CfgRecord& r) { r.Utc(12); },
       [](const dorv::StationSettings& s) { EXPECT_EQ(s.UtcOffset, 0); }},
      {"UTC -13", [](CfgRecord& r) { r.Utc(-13); },
       [](const dorv::StationSettings& s) { EXPECT_EQ(s.UtcOffset, 0); }},
      {"UTC -12 is fine", [](CfgRecord& r) { r.Utc(-12); },
       [](const dorv::StationSettings& s) { EXPECT_EQ(s.UtcOffset, -12); }},
      {"tone 0", [](CfgRecord& r) { r.Byte(57, '0'); },
       [](const dorv::StationSettings& s) { EXPECT_EQ(s.ToneDigit, '1'); }},
      {"tone 7", [](CfgRecord& r) { r.Byte(57, '7'); },
       [](const dorv::StationSettings& s) { EXPECT_EQ(s.ToneDigit, '1'); }},
      {"switch bytes 2", [](CfgRecord& r) { r.Byte(58, 2).Byte(59, 2).Byte(60, 0).Byte(61, 9); },
       [](const dorv::StationSettings& s) {
         EXPECT_TRUE(s.AutoCall);
         // The 2 in byte 59 is not taken as true just for being non-zero: anything other than 0 or
         // 1 brings back the default, which is false for this switch and true for the other three.
         EXPECT_FALSE(s.AntiNoise);
         EXPECT_FALSE(s.UsOnSpace) << "0 is a valid setting";
         EXPECT_TRUE(s.WordMode);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CfgRecord record;
    // Call, offset and mode all differ from their defaults, so a fall back is visible: a bad mode
    // must end as 2, not as the 5 set here.
    record.Call("K1XYZ").Utc(3).Mode(5);
    c.damage(record);
    uint8_t raw[dorv::kSetupRecordSize];
    std::memcpy(raw, record.bytes.data(), sizeof raw);
    dorv::StationSettings s;
    // Decodes straight from memory, with no machine or file involved, so each case tests the
    // repair alone.
    dorv::DecodeStationSettings(raw, s);
    c.check(s);
    for (const auto& field :
         {s.StationCall.length, s.SelcalOnCode.length, s.SelcalOffCode.length}) {
      // Whatever was damaged, no length may exceed its room. 16 is the room of the SELCAL codes;
      // the call has only 10, which the first case checks exactly.
      EXPECT_LE(field, 16);
    }
    EXPECT_LE(s.SelFecCode.length, 4);
    EXPECT_LE(s.ArqCode.length, 4);
  }
}

TEST(SettingsTest, DamagedFileLoadsAndTheProgramShowsItsFields) {
  Pc pc;
  // The same repair by way of a real file: the length 99 is cut to the ten characters there are
  // room for, and mode 200 becomes 2. Damaged fields do not make the file count as not found.
  pc.WriteFile("DORV777.CFG", CfgRecord{}.Call("DL1ABCXYZW").Byte(2, 99).Mode(200).bytes);
  LoadThen(pc);
  EXPECT_TRUE(loaded.found);
  EXPECT_EQ(loaded.settings.StationCall, "DL1ABCXYZW");
  EXPECT_EQ(loaded.settings.TonoMode, 2);
}

// The four warnings: shown for 3 s with the error beep when the setting is empty, keys
// typed meanwhile dropped; nothing at all when it is set.
TEST(SettingsTest, WarningsForSettingsNotSet) {
  // Each case pairs a warning function with the setting that silences it.
  struct Case {
    const char* message;
    bool (*warn)();
    void (*set)(dorv::StationSettings&);
  };
  const Case cases[] = {
      {"WARNING - ARQ Code Not Set", &dorv::WarnIfArqCodeNotSet,
       [](dorv::StationSettings& s) { s.ArqCode = "DABC"; }},
      {"WARNING - Station Call Not Set", &dorv::WarnIfStationCallNotSet,
       [](dorv::StationSettings& s) { s.StationCall = "DL1ABC"; }},
      {"WARNING - SELCAL On Code Not Set", &dorv::WarnIfSelcalOnCodeNotSet,
       [](dorv::StationSettings& s) { s.SelcalOnCode = "K"; }},
      {"WARNING - SELCAL Off Code Not Set", &dorv::WarnIfSelcalOffCodeNotSet,
       [](dorv::StationSettings& s) { s.SelcalOffCode = "K"; }},
  };
  // Static so that the body, which captures nothing, can reach the case and hand back its results.
  static const Case* current = nullptr;
  // Both start at the opposite of what is expected, so in the first case a body that never
  // reported would fail the checks.
  static bool shown_when_empty = false, shown_when_set = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    current = &c;
    Pc pc;
    dorv777_test::StartBody(pc, [] {
      // One run covers both sides: the first call finds the setting empty and has to wait, the
      // second comes after it was set and must return false without showing anything.
      shown_when_empty = current->warn();
      current->set(dorv::Settings());
      shown_when_set = current->warn();
    });
    pc.RunMs(1000);
    EXPECT_NE(pc.Row(25).find(c.message), std::string::npos) << pc.Row(25);
    EXPECT_EQ(coretest::ErrorBeepsSince(pc, 0), 1);
    // Typed at 1 s. If a key could cut the wait short, the program would have finished by the
    // check at 2.5 s.
    pc.Type("x");
    pc.RunMs(1500);
    ASSERT_FALSE(pc.finished()) << "still waiting at 2.5 s";
    ASSERT_TRUE(pc.RunToEnd(1'000'000));
    // The two limits together leave room for exactly one wait of 3 s; a second warning would bring
    // the total to at least 6 s.
    EXPECT_GE(pc.now_ms(), 3000u);
    EXPECT_LT(pc.now_ms(), 3500u) << "the second call returned at once";
    EXPECT_TRUE(shown_when_empty);
    EXPECT_FALSE(shown_when_set);
    EXPECT_EQ(pc.Row(25), std::string(80, ' '));
    // One beep belongs to the first warning and one to the dropped key, so the second call added
    // none.
    EXPECT_EQ(coretest::ErrorBeepsSince(pc, 0), 2) << "the typed key beeped in the wait, once";
  }
}

}  // namespace
