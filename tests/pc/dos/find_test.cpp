// Directory search: DOS wildcards on 8.3 names, attributes, the search state.
#include <set>

#include "tests/pc/dos/dos_fixture.h"

namespace dostest {
namespace {

using namespace pc::dos;

class FindTest : public DosTest {
 protected:
  // One file for each rule of the search: a known size, a read-only file, a name without an
  // extension, a dot file that counts as hidden, a name too long for 8.3, and a directory.
  void SetUp() override {
    DosTest::SetUp();
    Put("editor.exe", "12345");
    Put("Readme.TXT", "");
    Put("ro.txt", "");
    MakeReadOnly("ro.txt");
    Put("MAKEFILE", "");
    Put(".hidden", "");
    Put("longfilename.text", "");
    std::filesystem::create_directory(c_root + "/Subdir");
  }
  // Returns a set because the order of entries is up to the host. The search has to end in "no
  // more files" even if it found nothing, so a wrong path fails here instead of passing as an
  // empty result.
  std::set<std::string> FindAll(std::string_view pattern, uint8_t attributes,
                                uint16_t* first_error = nullptr) {
    std::set<std::string> names;
    FindData f;
    uint16_t err = FindFirst(pattern, attributes, f);
    if (first_error != nullptr) *first_error = err;
    while (err == 0) {
      names.insert(f.name);
      err = FindNext(f);
    }
    EXPECT_EQ(err, kErrNoMoreFiles);
    return names;
  }
};

TEST_F(FindTest, AttributesSelectEntries) {
  using Names = std::set<std::string>;
  const Names normal = {"EDITOR.EXE", "README.TXT", "RO.TXT", "MAKEFILE", "LONGFILENAME.TEXT"};
  EXPECT_EQ(FindAll("*.*", 0), normal);
  EXPECT_EQ(FindAll("*.*", kAttrReadOnly), normal);  // read-only files are normal ones

  Names with_dir = normal;
  // The directory attribute adds directories to the normal files; it does not select them alone.
  with_dir.insert("SUBDIR");
  EXPECT_EQ(FindAll("*.*", kAttrDirectory), with_dir);

  Names any = with_dir;
  any.insert(".HIDDEN");
  EXPECT_EQ(FindAll("C:\\*.*", kAttrAnyFile), any);
  EXPECT_EQ(FindAll("*.*", kAttrVolume), Names{});
}

TEST_F(FindTest, Wildcards) {
  using Names = std::set<std::string>;
  EXPECT_EQ(FindAll("*.TXT", 0), (Names{"README.TXT", "RO.TXT"}));
  // Two question marks allow at most two characters before the dot: RO fits, README does not.
  EXPECT_EQ(FindAll("??.TXT", 0), (Names{"RO.TXT"}));
  EXPECT_EQ(FindAll("R?????.*", 0), (Names{"README.TXT", "RO.TXT"}));  // "?" also matches blanks
  // "*" is the 8.3 names without an extension; a name that is not 8.3 matches by glob.
  EXPECT_EQ(FindAll("*", 0), (Names{"MAKEFILE", "LONGFILENAME.TEXT"}));
  EXPECT_EQ(FindAll("edit*.e*", 0), (Names{"EDITOR.EXE"}));
  EXPECT_EQ(FindAll("*.TEXT", 0), (Names{"LONGFILENAME.TEXT"}));  // not 8.3: full name
}

TEST_F(FindTest, ReportsEntryAndErrors) {
  FindData f;
  // Read-only in the search mask does not demand a read-only file: the entry found has just the
  // archive bit.
  ASSERT_EQ(FindFirst("C:\\EDITOR.EXE", kAttrReadOnly | kAttrArchive, f), 0);
  EXPECT_EQ(f.name, "EDITOR.EXE");
  EXPECT_EQ(f.size, 5u);
  EXPECT_EQ(f.attributes, kAttrArchive);
  Handle h = 0;
  ASSERT_EQ(Open("EDITOR.EXE", kOpenRead, h), 0);
  uint16_t time = 0, date = 0;
  GetFileTime(h, time, date);
  Close(h);
  EXPECT_EQ(f.time, time);
  EXPECT_EQ(f.date, date);
  EXPECT_EQ(FindNext(f), kErrNoMoreFiles);
  EXPECT_EQ(FindNext(f), kErrNoMoreFiles);

  // A missing file in an existing directory is an empty search; a missing directory and an unknown
  // drive have their own errors.
  EXPECT_EQ(FindFirst("EDITOR.COM", 0, f), kErrNoMoreFiles);
  EXPECT_EQ(FindFirst("NODIR\\*.*", 0, f), kErrPathNotFound);
  EXPECT_EQ(FindFirst("Q:*.*", 0, f), kErrInvalidDrive);

  std::filesystem::create_directory(c_root + "/Subdir/inner");
  Put("Subdir/x.dat", "");
  ASSERT_EQ(ChangeDirectory("SUBDIR"), 0);
  // Starts nonzero so that the 0 checked below must have come from the search. The expected set
  // also shows that "." and ".." are not reported.
  uint16_t err = 1;
  EXPECT_EQ(FindAll("*.*", kAttrDirectory, &err), (std::set<std::string>{"INNER", "X.DAT"}));
  EXPECT_EQ(err, 0);
  // No backslash follows the colon, so the path starts at C:'s current directory, SUBDIR, and ".."
  // leads to the root.
  EXPECT_EQ(FindAll("C:..\\RO.TXT", 0), (std::set<std::string>{"RO.TXT"}));
}

}  // namespace
}  // namespace dostest
