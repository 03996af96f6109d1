// DOS names on host directories: drives, case, "." and "..", current directories.
#include "tests/pc/dos/dos_fixture.h"

namespace dostest {
namespace {

using namespace pc::dos;

// Opens, reads once and closes, so content beyond 256 bytes is cut off. err holds the result of
// Open, or of Read once the open succeeded; a failed open also returns an empty string, which is
// why callers check err too.
std::string ReadAll(std::string_view name, uint16_t& err) {
  Handle h = 0;
  err = Open(name, kOpenRead, h);
  if (err != 0) return {};
  char buf[256];
  uint16_t done = 0;
  err = Read(h, buf, sizeof buf, done);
  Close(h);
  return std::string(buf, done);
}

TEST_F(DosTest, OpensWithoutRegardToCase) {
  Put("sub/file.txt", "lower");
  uint16_t err = 0;
  EXPECT_EQ(ReadAll("c:\\Sub\\FILE.TXT", err), "lower");
  EXPECT_EQ(err, 0);
  EXPECT_EQ(ReadAll("SUB/File.Txt", err), "lower");  // "/" separates as well
  EXPECT_EQ(err, 0);
}

TEST_F(DosTest, ExactSpellingWinsOverOtherCase) {
  Put("abc.txt", "lower");
  Put("ABC.TXT", "upper");
  uint16_t err = 0;
  // Both spellings lie side by side, so the host file system must tell case apart. A lookup that
  // took the first match without regard to case would return the same file for both names.
  EXPECT_EQ(ReadAll("abc.txt", err), "lower");
  EXPECT_EQ(ReadAll("ABC.TXT", err), "upper");
}

TEST_F(DosTest, ClimbingAboveTheRootStaysAtTheRoot) {
  Put("top.txt", "top");
  Put("a/b/x", "");
  ASSERT_EQ(ChangeDirectory("A\\B"), 0);
  uint16_t err = 0;
  // From A\B two ".." reach the root and the other two have no effect there, so the name ends up
  // as \TOP.TXT.
  EXPECT_EQ(ReadAll("..\\..\\..\\..\\TOP.TXT", err), "top");
  EXPECT_EQ(ReadAll("\\..\\.\\top.txt", err), "top");
  std::string host;
  // The file does not exist, yet the name still resolves, with its last part spelled as given.
  ASSERT_EQ(HostPath("C:\\..\\..\\NEW.TXT", host), 0);
  EXPECT_EQ(host, c_root + "/NEW.TXT");
  ASSERT_EQ(ChangeDirectory("..\\..\\.."), 0);
  // The "?" shows that the call really writes the empty string, which is how the root is reported.
  std::string dir = "?";
  ASSERT_EQ(GetCurrentDirectory(0, dir), 0);
  EXPECT_EQ(dir, "");
}

TEST_F(DosTest, LookupErrors) {
  Put("file.txt", "x");
  struct Case {
    const char* name;
    uint16_t error;
  };
  // A name that fails before its last part gives path not found; one that fails at the last part
  // gives file not found.
  const Case cases[] = {
      {"Q:\\FILE.TXT", kErrInvalidDrive},         // drive not mounted
      {"C:\\NODIR\\FILE.TXT", kErrPathNotFound},  // missing directory part
      {"FILE.TXT\\X", kErrPathNotFound},          // a file used as a directory
      {"C:\\MISSING.TXT", kErrFileNotFound},     {"", kErrFileNotFound},
  };
  for (const Case& c : cases) {
    Handle h = 0;
    EXPECT_EQ(Open(c.name, kOpenRead, h), c.error) << c.name;
  }
}

TEST_F(DosTest, NewFilesTakeTheNameAsGiven) {
  Put("Sub/keep", "");
  Handle h = 0;
  // SUB finds the existing Sub, while the new last part keeps its own capitals.
  ASSERT_EQ(Create("SUB\\NewFile.Txt", 0, h), 0);
  Close(h);
  EXPECT_TRUE(HostExists("Sub/NewFile.Txt"));
  // Creating an existing file under another spelling replaces that file.
  Put("old.txt", "old contents");
  ASSERT_EQ(Create("OLD.TXT", 0, h), 0);
  Close(h);
  EXPECT_EQ(Get("old.txt"), "");
  EXPECT_FALSE(HostExists("OLD.TXT"));
}

// "/" is a separator like "\\": a name that begins with it starts at the drive's root and
// never reaches the host's own files, whatever it spells.
TEST_F(DosTest, NamesBeginningWithASlashStayOnTheDrive) {
  Put("Sub/keep", "");
  Put("host.txt", "host");
  ASSERT_EQ(ChangeDirectory("SUB"), 0);
  struct Case {
    std::string name;
    std::string host;  // where it lands under drive C:'s directory; "" for refused
  };
  const Case cases[] = {
      {"/ESCAPE1.TXT", "/ESCAPE1.TXT"},
      {"//ESCAPE2.TXT", "/ESCAPE2.TXT"},
      {"/../../ESCAPE3.TXT", "/ESCAPE3.TXT"},
      {"C:/SUB/../ESCAPE4.TXT", "/ESCAPE4.TXT"},
      {"\\/ESCAPE5.TXT", "/ESCAPE5.TXT"},
      {"/sub\\ESCAPE6.TXT", "/Sub/ESCAPE6.TXT"},
      {"/tmp/ESCAPE7.TXT", ""},       // no TMP on the drive
      {c_root + "/ESCAPE8.TXT", ""},  // the drive's own host path is no DOS name
      {"/etc/passwd", ""},
  };
  for (const Case& c : cases) {
    std::string host;
    const uint16_t resolved = HostPath(c.name, host);
    Handle h = 0;
    const uint16_t created = Create(c.name, 0, h);
    if (created == 0) Close(h);
    if (c.host.empty()) {
      EXPECT_EQ(resolved, kErrPathNotFound) << c.name;
      EXPECT_EQ(created, kErrPathNotFound) << c.name;
      continue;
    }
    EXPECT_EQ(resolved, 0) << c.name;
    EXPECT_EQ(host, c_root + c.host) << c.name;
    EXPECT_EQ(created, 0) << c.name;
    EXPECT_TRUE(HostExists(c.host.substr(1))) << c.name;
  }
  uint16_t err = 0;
  EXPECT_EQ(ReadAll(c_root + "/host.txt", err), "");
  EXPECT_EQ(err, kErrPathNotFound);
  EXPECT_EQ(ReadAll("/HOST.TXT", err), "host");
}

TEST_F(DosTest, CurrentDirectoryPerDrive) {
  // Two countings meet here: CurrentDrive and SetCurrentDrive start at 0 for A:, so C: is 2 and E:
  // is 4. GetCurrentDirectory takes 0 for the current drive and starts at 1 for A:, so D: is 4 and
  // E: is 5.
  EXPECT_EQ(CurrentDrive(), 2);
  ASSERT_EQ(MakeDirectory("Dorv"), 0);
  EXPECT_EQ(MakeDirectory("DORV"), kErrAccessDenied);  // exists already
  EXPECT_EQ(MakeDirectory("NO\\SUCH"), kErrPathNotFound);
  ASSERT_EQ(ChangeDirectory("dorv"), 0);
  std::string dir;
  ASSERT_EQ(GetCurrentDirectory(0, dir), 0);
  // The host has Dorv and the change asked for dorv, but the directory is reported in capitals.
  EXPECT_EQ(dir, "DORV");

  // Another drive's directory changes without changing the current drive.
  std::filesystem::create_directory(d_root + "/data");
  ASSERT_EQ(ChangeDirectory("D:\\DATA"), 0);
  EXPECT_EQ(CurrentDrive(), 2);
  ASSERT_EQ(GetCurrentDirectory(4, dir), 0);
  EXPECT_EQ(dir, "DATA");
  EXPECT_EQ(GetCurrentDirectory(5, dir), kErrInvalidDrive);
  EXPECT_EQ(SetCurrentDrive(4), kErrInvalidDrive);

  Put("plain.txt", "");
  EXPECT_EQ(ChangeDirectory("\\PLAIN.TXT"), kErrPathNotFound);
  EXPECT_EQ(ChangeDirectory("\\MISSING"), kErrPathNotFound);
  ASSERT_EQ(GetCurrentDirectory(0, dir), 0);
  EXPECT_EQ(dir, "DORV");  // failed changes leave it as it was
}

TEST_F(DosTest, RemoveDirectory) {
  Put("full/file", "");
  ASSERT_EQ(MakeDirectory("EMPTY"), 0);
  EXPECT_EQ(RemoveDirectory("FULL"), kErrAccessDenied);
  ASSERT_EQ(ChangeDirectory("EMPTY"), 0);
  // The leading backslash matters: the current directory is EMPTY itself, so a bare EMPTY would be
  // looked for inside it.
  EXPECT_EQ(RemoveDirectory("\\EMPTY"), kErrCurrentDirectory);
  ASSERT_EQ(ChangeDirectory("\\"), 0);
  EXPECT_EQ(RemoveDirectory("\\EMPTY"), 0);
  EXPECT_FALSE(HostExists("EMPTY"));
  EXPECT_EQ(RemoveDirectory("EMPTY"), kErrPathNotFound);
}

TEST_F(DosTest, BootMountsDefaultDriveAndResetsState) {
  ASSERT_EQ(MakeDirectory("X"), 0);
  ASSERT_EQ(ChangeDirectory("X"), 0);
  Handle h = 0;
  // Left open on purpose, so that Boot has both a handle and a changed directory to clear.
  ASSERT_EQ(Create("LEFT.OPEN", 0, h), 0);
  Boot();
  std::string dir = "?";
  ASSERT_EQ(GetCurrentDirectory(0, dir), 0);
  EXPECT_EQ(dir, "");
  EXPECT_EQ(Close(h), kErrInvalidHandle);  // the handle table starts empty

  // Without a C: in the configuration, C: is the host's current directory.
  pc::PcConfig cfg;
  pc::BootPc(&clock, cfg);
  std::string host;
  ASSERT_EQ(HostPath("C:\\", host), 0);
  EXPECT_EQ(std::filesystem::path(host), std::filesystem::current_path());
}

}  // namespace
}  // namespace dostest
