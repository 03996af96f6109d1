// DORV777.BFR: read at start-up, written after an edit, never lost on a failed write.
#include "dorv777/canned/buffer_file.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "dorv777/station/directories.h"
#include "pc/dos/drive.h"
#include "tests/dorv777/program_under_test.h"
#include "tests/harness/scripted_drive.h"

namespace {

// A record written field by field: each text's length byte, then its 150 bytes of room
// with a filler beyond the text (the file keeps those bytes as they are).
std::string Record(const std::string (&texts)[5], char filler = '.') {
  std::string bytes;
  for (const std::string& text : texts) {
    // The cast appends the length as one raw byte; 150 does not fit a signed char's positive range
    // but keeps its bit pattern.
    bytes += static_cast<char>(text.size());
    // A text must not exceed 150 characters, or the unsigned subtraction would wrap to a huge
    // filler length.
    bytes += text + std::string(150 - text.size(), filler);
  }
  return bytes;
}

// Chosen for the edges of a record: an empty text, one that fills all 150 bytes and leaves no
// filler, and texts with line ends inside.
const std::string kTexts[5] = {"CQ CQ\r\n", "", "RIG IS A TONO 777\r\nANT DIPOLE\r\n",
                               std::string(150, 'X'), "73"};

// Runs body with StartDir set as start-up sets it.
void RunWithStartDir(harness::Pc& pc, const std::function<void()>& body) {
  bool done = false;
  dorv777_test::StartBody(pc, [&] {
    // Comes before body because loading and saving look for the file in the directory found here.
    dorv::FindStartAndDataDirs();
    body();
    done = true;
  });
  // Waiting here keeps the locals that body refers to alive until it has run.
  ASSERT_TRUE(pc.RunUntil([&] { return done; }, 30'000'000));
}

// The dots beyond each text must come back too, so loading has to keep the whole room of a buffer
// and not just the characters its length covers.
TEST(BufferFileTest, ReadAndWrittenBackByteForByte) {
  harness::Pc pc;
  const std::string file = Record(kTexts);
  ASSERT_EQ(file.size(), 755u);
  pc.WriteFile("DORV777.BFR", file);
  bool saved = false;
  RunWithStartDir(pc, [&] {
    dorv::LoadMessageBuffers();
    saved = dorv::SaveMessageBuffers();
  });
  for (uint8_t n = 1; n <= 5; ++n) {
    // Buffer n belongs to key F(n + 3): 1 is F4 and 5 is F8.
    EXPECT_EQ(dorv::MessageBuffer(n).str(), kTexts[n - 1]) << "F" << n + 3;
  }
  EXPECT_TRUE(saved);
  EXPECT_EQ(pc.ReadFile("DORV777.BFR"), file);
  EXPECT_FALSE(pc.FileExists("DORV777.$$$"));
}

TEST(BufferFileTest, AShortOrMissingFileGivesFiveEmptyBuffers) {
  // "none" stands for no file at all. The other file is one byte short of 755, and then even its
  // four complete records are not used.
  for (const std::string& contents : {std::string("none"), Record(kTexts).substr(0, 754)}) {
    harness::Pc pc;
    if (contents != "none") pc.WriteFile("DORV777.BFR", contents);
    RunWithStartDir(pc, [] {
      // Text from before the load, to show that a failed read empties the buffers and does not
      // just leave them alone.
      dorv::MessageBuffer(1) = "LEFT OVER";
      dorv::LoadMessageBuffers();
    });
    for (uint8_t n = 1; n <= 5; ++n) EXPECT_TRUE(dorv::MessageBuffer(n).empty());
    EXPECT_TRUE(pc.tones().empty()) << "silently";
  }
}

TEST(BufferFileTest, ALengthByteAbove150IsCutAndALongerFileUsesItsFirstRecord) {
  harness::Pc pc;
  std::string file = Record(kTexts) + "TRAILING BYTES";
  // Offset 151 is the length byte of the second record. That text was empty, so its room is 150
  // dots, and a length of 200 cut to 150 yields exactly those. F6 still reads correctly because
  // records lie at fixed distances.
  file[151] = static_cast<char>(200);  // F5's length
  pc.WriteFile("DORV777.BFR", file);
  RunWithStartDir(pc, [] { dorv::LoadMessageBuffers(); });
  EXPECT_EQ(dorv::MessageBuffer(2).size(), 150u);
  EXPECT_EQ(dorv::MessageBuffer(2).str(), std::string(150, '.'));
  EXPECT_EQ(dorv::MessageBuffer(3).str(), kTexts[2]);
}

// One way for the write to fail: fault sets it up on the drive, and message is the text the
// operator must see.
struct FailedSaveCase {
  const char* name;
  void (*fault)(harness::ScriptedDrive&);
  const char* message;
};

// GoogleTest finds this by argument type and prints the case's name in place of the struct's raw
// bytes.
void PrintTo(const FailedSaveCase& c, std::ostream* os) {
  *os << c.name;
}

class FailedSaveTest : public ::testing::TestWithParam<FailedSaveCase> {};

TEST_P(FailedSaveTest, KeepsTheOldFileAndReports) {
  harness::Pc pc;
  const std::string old_file = Record(kTexts);
  pc.WriteFile("DORV777.BFR", old_file);
  // The scripted drive works on the PC's own C: directory, so ReadFile and FileExists below see
  // what the save did there.
  harness::ScriptedDrive drive(pc.drive_c());
  bool saved = true;
  bool done = false;
  dorv777_test::StartBody(pc, [&] {
    // Mounted and made faulty before the directories are looked up and the save runs, so both meet
    // the faulty drive.
    pc::dos::MountDrive(2, &drive);
    GetParam().fault(drive);
    dorv::FindStartAndDataDirs();
    dorv::MessageBuffer(1) = "NEW TEXT";
    saved = dorv::SaveMessageBuffers();
    done = true;
  });
  // The message is awaited first, while the save may still be showing it; only then does the test
  // wait for the save to return.
  ASSERT_TRUE(pc.RunUntil([&] { return pc.ScreenContains(GetParam().message); }, 1'000'000))
      << pc.Row(25);
  ASSERT_TRUE(pc.RunUntil([&] { return done; }, 10'000'000));
  EXPECT_FALSE(saved);
  EXPECT_EQ(pc.ReadFile("DORV777.BFR"), old_file);
  EXPECT_FALSE(pc.FileExists("DORV777.$$$")) << "no half-written file is left";
}

// FillAfter(100) lies well below the 755 bytes of the file, so the write begins and fails partway;
// the write-protected disk refuses it.
INSTANTIATE_TEST_SUITE_P(
    Faults, FailedSaveTest,
    ::testing::Values(FailedSaveCase{"FullDisk",
                                     [](harness::ScriptedDrive& d) { d.FillAfter(100); },
                                     "Disk full"},
                      FailedSaveCase{"WriteProtected",
                                     [](harness::ScriptedDrive& d) { d.WriteProtect(true); },
                                     "Disk is write-protected"}),
    [](const ::testing::TestParamInfo<FailedSaveCase>& info) {
      // Becomes the last part of the test's name, so each case needs a unique name of letters,
      // digits or underscores.
      return std::string(info.param.name);
    });

}  // namespace
