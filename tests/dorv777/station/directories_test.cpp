// The start and data directories and the default file names.
#include "dorv777/station/directories.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/rt/files.h"
#include "tests/dorv777/core_test_support.h"
#include "tests/dorv777/program_under_test.h"

namespace {

using harness::Pc;

// Results are copied out of the program under test as std::string, so the checks can read them
// after the run has ended.
struct Dirs {
  std::string start, data, save, send, current;
};
Dirs dirs;

// From start_dir (a DOS path, or empty for the root of C:), start-up's step: directories,
// then the default names.
void SettleDirectories(Pc& pc, std::string start_dir) {
  // Emptying dirs first means that a body which never reaches its assignment leaves empty strings,
  // not the results of the case before.
  dirs = {};
  // The body captures nothing, so the path reaches it through a static, which also outlives this
  // call's argument.
  static std::string from;
  from = std::move(start_dir);
  dorv777_test::StartBody(pc, [] {
    if (!from.empty()) pc::rt::ChDir(from);
    dorv::FindStartAndDataDirs();
    dorv::ResetDirectories();
    dirs = {dorv::StartDir().str(), dorv::DataDir().str(), dorv::SaveFileName().str(),
            dorv::SendFileName().str(), pc::rt::GetDir(0)};
  });
  // ASSERT leaves only this helper; the caller's own checks still run afterwards.
  ASSERT_TRUE(pc.RunToEnd(1'000'000));
}

TEST(DirectoriesTest, UserDataRule) {
  struct Case {
    const char* name;
    const char* make;  // a file that makes the directories it lies in
    const char* start;
    const char* start_dir;
    const char* data_dir;
    const char* current;
  };
  const Case cases[] = {
      {"root, no USERDATA", "", "", "C:\\", "C:\\", "C:\\"},
      {"root with USERDATA", "USERDATA/DORV.LOG", "", "C:\\", "C:\\USERDATA\\", "C:\\USERDATA"},
      {"sub-directory, no USERDATA", "HAM/DORV777.EXE", "C:\\HAM", "C:\\HAM\\", "C:\\HAM\\",
       "C:\\HAM"},
      {"sub-directory with USERDATA", "HAM/USERDATA/DORV.LOG", "C:\\HAM", "C:\\HAM\\",
       "C:\\HAM\\USERDATA\\", "C:\\HAM\\USERDATA"},
      {"USERDATA is a file", "HAM/USERDATA", "C:\\HAM", "C:\\HAM\\", "C:\\HAM\\", "C:\\HAM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pc pc;
    // An empty name stands for a drive without any extra file. Otherwise the file's content does
    // not matter, only the directories that its path creates.
    if (*c.make != '\0') pc.WriteFile(c.make, "");
    SettleDirectories(pc, c.start);
    EXPECT_EQ(dirs.start, c.start_dir);
    EXPECT_EQ(dirs.data, c.data_dir);
    EXPECT_EQ(dirs.save, std::string(c.data_dir) + "ZUDORER.IZI");
    // The send name is by default the bare data directory, with no file name after it, unlike the
    // save name.
    EXPECT_EQ(dirs.send, c.data_dir);
    EXPECT_EQ(dirs.current, c.current) << "DataDir is current";
    EXPECT_EQ(pc.Row(25), std::string(80, ' ')) << "no error shown";
  }
}

TEST(DirectoriesTest, DefaultNamesAreCutAt54Characters) {
  const std::string deep = "ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH";  // 44 characters
  Pc pc;
  pc.WriteFile(deep + "/USERDATA/DORV.LOG", "");
  std::string dos_path = "C:\\" + deep;
  for (char& ch : dos_path) ch = ch == '/' ? '\\' : ch;
  SettleDirectories(pc, dos_path);
  EXPECT_EQ(dirs.data, dos_path + "\\USERDATA\\");
  EXPECT_EQ(dirs.send, dirs.data.substr(0, 54));
  EXPECT_EQ(dirs.save, dirs.data.substr(0, 54));
}

TEST(DirectoriesTest, WithoutTrailingBackslash) {
  EXPECT_EQ(dorv::WithoutTrailingBackslash(pc::rt::PString<255>("C:\\DORV\\")), "C:\\DORV");
  EXPECT_EQ(dorv::WithoutTrailingBackslash(pc::rt::PString<255>("C:\\")), "C:");
  EXPECT_EQ(dorv::WithoutTrailingBackslash(pc::rt::PString<255>("C:\\DORV")), "C:\\DORV");
  EXPECT_EQ(dorv::WithoutTrailingBackslash(pc::rt::PString<255>("")), "");
}

}  // namespace
