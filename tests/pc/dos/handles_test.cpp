// Files through handles: reading, writing, seeking, attributes, stamps, the console.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>

#include "pc/dos/local_drive.h"
#include "tests/pc/dos/dos_fixture.h"

namespace dostest {
namespace {

using namespace pc::dos;

TEST_F(DosTest, CreateWriteSeekRead) {
  Handle h = 0;
  ASSERT_EQ(Create("DATA.BIN", 0, h), 0);
  EXPECT_GE(h, 3);  // 0-2 are the standard handles
  uint16_t done = 0;
  ASSERT_EQ(Write(h, "0123456789", 10, done), 0);
  EXPECT_EQ(done, 10);
  uint32_t pos = 0;
  ASSERT_EQ(Seek(h, 0, kSeekEnd, pos), 0);
  EXPECT_EQ(pos, 10u);
  // From the end at 10, four back is 6, which leaves "6789" for a read that asks for 16.
  ASSERT_EQ(Seek(h, -4, kSeekCurrent, pos), 0);
  EXPECT_EQ(pos, 6u);
  char buf[16] = {};
  ASSERT_EQ(Read(h, buf, sizeof buf, done), 0);
  EXPECT_EQ(std::string(buf, done), "6789");  // a short read at the end is no error
  ASSERT_EQ(Read(h, buf, sizeof buf, done), 0);
  EXPECT_EQ(done, 0);
  // A position before the start and an unknown origin are both refused as bad functions, not
  // clamped.
  EXPECT_EQ(Seek(h, -1, kSeekStart, pos), kErrInvalidFunction);
  EXPECT_EQ(Seek(h, 0, 3, pos), kErrInvalidFunction);
  // Truncate cuts at the current position, so seeking to 3 first is what leaves "012".
  ASSERT_EQ(Seek(h, 3, kSeekStart, pos), 0);
  ASSERT_EQ(Truncate(h), 0);
  ASSERT_EQ(Close(h), 0);
  EXPECT_EQ(Get("DATA.BIN"), "012");
  EXPECT_EQ(Close(h), kErrInvalidHandle);
  EXPECT_EQ(Read(h, buf, 1, done), kErrInvalidHandle);
}

// Opens name for reading and writing and puts its position at the end: by a seek to the
// end, or, as the run-time's file size does it, to the size asked for first.
Handle OpenAtEnd(const char* name, bool by_size) {
  Handle h = 0;
  uint32_t pos = 0;
  if (Open(name, kOpenReadWrite, h) != 0 || Seek(h, 0, kSeekEnd, pos) != 0) return 0;
  if (by_size && Seek(h, static_cast<int32_t>(pos), kSeekStart, pos) != 0) return 0;
  return h;
}

// Two programs append to one file, each opening it and seeking to its end before the
// other writes: both lines are there, whole, in the order written. The cut of a failed
// write (seek back, truncate) does not append, and a write inside the file overwrites.
TEST_F(DosTest, WritesFromTheEndAppendWhateverAnotherProgramAppended) {
  Put("dorv.log", "FIRST\r\n");
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const Handle h = OpenAtEnd("DORV.LOG", true);
    char c = 1;
    if (h == 0 || write(ready[1], &c, 1) != 1 || read(go[0], &c, 1) != 1) _exit(10);
    uint16_t done = 0;
    if (Write(h, "CHILD\r\n", 7, done) != 0 || done != 7 || Close(h) != 0) _exit(11);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  Handle h = OpenAtEnd("DORV.LOG", false);
  ASSERT_NE(h, 0);
  uint16_t done = 0;
  ASSERT_EQ(Write(h, "PARENT\r\n", 8, done), 0);
  ASSERT_EQ(Close(h), 0);
  ASSERT_EQ(write(go[1], &c, 1), 1);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
  EXPECT_EQ(Get("dorv.log"), "FIRST\r\nPARENT\r\nCHILD\r\n");

  h = OpenAtEnd("DORV.LOG", false);
  uint32_t pos = 0;
  ASSERT_EQ(Seek(h, 7, kSeekStart, pos), 0);
  ASSERT_EQ(Write(h, "parent", 6, done), 0);
  ASSERT_EQ(Seek(h, 15, kSeekStart, pos), 0);
  ASSERT_EQ(Truncate(h), 0);
  ASSERT_EQ(Close(h), 0);
  EXPECT_EQ(Get("dorv.log"), "FIRST\r\nparent\r\n");
}

TEST_F(DosTest, AccessModes) {
  Put("f.txt", "abc");
  Handle h = 0;
  // The low bits choose read, write or both; 3 is none of these.
  EXPECT_EQ(Open("F.TXT", 3, h), kErrInvalidAccess);
  ASSERT_EQ(Open("F.TXT", kOpenRead, h), 0);
  uint16_t done = 0;
  EXPECT_EQ(Write(h, "x", 1, done), kErrAccessDenied);
  Close(h);
  ASSERT_EQ(Open("F.TXT", kOpenWrite | 0x40, h), 0);  // sharing bits are ignored
  char c = 0;
  EXPECT_EQ(Read(h, &c, 1, done), kErrAccessDenied);
  Close(h);
}

TEST_F(DosTest, ReadOnlyFiles) {
  Put("ro.txt", "keep");
  MakeReadOnly("ro.txt");
  Handle h = 0;
  EXPECT_EQ(Open("RO.TXT", kOpenWrite, h), kErrAccessDenied);
  EXPECT_EQ(Open("RO.TXT", kOpenReadWrite, h), kErrAccessDenied);
  EXPECT_EQ(Create("RO.TXT", 0, h), kErrAccessDenied);
  EXPECT_EQ(Delete("RO.TXT"), kErrAccessDenied);
  ASSERT_EQ(Open("RO.TXT", kOpenRead, h), 0);
  Close(h);
  // Create would empty an existing file, so the content is checked too: the refusal must come
  // before anything is cut.
  EXPECT_EQ(Get("ro.txt"), "keep");

  uint8_t attr = 0;
  ASSERT_EQ(GetAttributes("ro.txt", attr), 0);
  // The mask leaves out the archive bit, about which this test makes no claim.
  EXPECT_EQ(attr & (kAttrReadOnly | kAttrDirectory), kAttrReadOnly);
  // Clearing the attribute is enough to make the file deletable; the refusal above came from
  // nothing else.
  ASSERT_EQ(SetAttributes("ro.txt", 0), 0);
  ASSERT_EQ(GetAttributes("ro.txt", attr), 0);
  EXPECT_EQ(attr & kAttrReadOnly, 0);
  EXPECT_EQ(Delete("RO.TXT"), 0);
  EXPECT_EQ(Delete("RO.TXT"), kErrFileNotFound);

  // Created read-only, yet the new handle may write.
  ASSERT_EQ(Create("NEW.RO", kAttrReadOnly, h), 0);
  uint16_t done = 0;
  EXPECT_EQ(Write(h, "ok", 2, done), 0);
  Close(h);
  ASSERT_EQ(GetAttributes("NEW.RO", attr), 0);
  EXPECT_NE(attr & kAttrReadOnly, 0);
}

// Programs are host executables: a file created under a program's name can be run.
TEST_F(DosTest, ProgramNamesAreCreatedRunnable) {
  Put("old.exe", "old");
  chmod((std::filesystem::path(c_root) / "old.exe").c_str(), 0640);
  // The extension decides, in either case. "EXE" alone is a base name without an extension, and
  // ".EXEC" is a different one.
  const struct {
    const char* name;
    bool runnable;
  } cases[] = {{"NEW.EXE", true},      {"tool.com", true}, {"OLD.EXE", true},
               {"DORV777.DOC", false}, {"EXE", false},     {"NEW.EXEC", false}};
  for (const auto& c : cases) {
    Handle h = 0;
    ASSERT_EQ(Create(c.name, 0, h), 0) << c.name;
    Close(h);
    std::string host;
    // The host name is asked for because its spelling may differ from the DOS name in case.
    ASSERT_EQ(HostPath(c.name, host), 0);
    struct stat st {};
    ASSERT_EQ(stat(host.c_str(), &st), 0);
    EXPECT_EQ((st.st_mode & S_IXUSR) != 0, c.runnable) << c.name;
  }
  struct stat st {};
  ASSERT_EQ(stat((c_root + "/old.exe").c_str(), &st), 0);
  // An existing file gains execute where it has read: 0640 has it for owner and group, which gives
  // 0750, and others still get nothing.
  EXPECT_EQ(st.st_mode & 0777, 0750u) << "execute only where it could be read";
}

TEST_F(DosTest, DirectoriesAreNotFiles) {
  std::filesystem::create_directory(c_root + "/dir");
  Handle h = 0;
  // An existing directory is reported as access denied rather than not found, so a program can
  // tell the two apart.
  EXPECT_EQ(Open("DIR", kOpenRead, h), kErrAccessDenied);
  EXPECT_EQ(Create("DIR", 0, h), kErrAccessDenied);
  EXPECT_EQ(Delete("DIR"), kErrAccessDenied);
  uint8_t attr = 0;
  ASSERT_EQ(GetAttributes("Dir", attr), 0);
  EXPECT_EQ(attr, kAttrDirectory);
}

// A FIFO or a device under a file's name is not a file: not found to open, refused to
// create over, and never waited on. The FIFO has a writer here, so an open that took it
// would not block but succeed.
TEST_F(DosTest, SpecialFilesAreNotFiles) {
  ASSERT_EQ(mkfifo((c_root + "/DORV777.CFG").c_str(), 0644), 0);
  // Opening for both reading and writing does not wait for another process, and the descriptor
  // then serves as the FIFO's other end.
  const int writer = ::open((c_root + "/DORV777.CFG").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  // Links to devices must be judged by what they point to, not by being links.
  std::filesystem::create_symlink("/dev/null", c_root + "/DORV.LOG");
  std::filesystem::create_symlink("/dev/zero", c_root + "/SEND.TXT");
  for (const char* name : {"DORV777.CFG", "DORV.LOG", "SEND.TXT"}) {
    SCOPED_TRACE(name);
    for (uint8_t access : {kOpenRead, kOpenWrite, kOpenReadWrite}) {
      Handle h = 0;
      EXPECT_EQ(Open(name, access, h), kErrFileNotFound);
    }
    Handle h = 0;
    EXPECT_EQ(Create(name, 0, h), kErrAccessDenied);
  }
  ::close(writer);
  EXPECT_TRUE(std::filesystem::is_fifo(c_root + "/DORV777.CFG")) << "created over";

  // The drive itself never blocks on one, even without a writer, and never empties it.
  pc::dos::LocalDrive drive(c_root);
  // Stays null through the refused calls below; a failed open must not hand back a file object.
  std::unique_ptr<DriveFile> file;
  EXPECT_EQ(drive.Open("DORV777.CFG", kOpenRead, file), kErrFileNotFound);
  EXPECT_EQ(drive.Open("DORV777.CFG", kOpenWrite, file), kErrFileNotFound);
  EXPECT_EQ(drive.Create("DORV777.CFG", false, file), kErrAccessDenied);
  EXPECT_EQ(drive.Open("DORV.LOG", kOpenReadWrite, file), kErrFileNotFound);
  EXPECT_EQ(file, nullptr);
}

// One host file under two names: another spelling, another drive letter on the same
// host directory, a link into it. Two files, or a missing one, are never the same.
TEST_F(DosTest, SameFileSeesTheHostFileBehindTheNames) {
  Put("PROG.EXE", "program");
  Put("OTHER.EXE", "program");
  std::filesystem::create_directory_symlink(c_root, d_root + "/LINKED");
  LocalDrive again(c_root);
  MountDrive(0, &again);  // A: is C:'s directory once more
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  for (const Case& c :
       {Case{"PROG.EXE", "prog.exe", true}, Case{"PROG.EXE", "A:PROG.EXE", true},
        Case{"C:\\PROG.EXE", "D:\\LINKED\\PROG.EXE", true}, Case{"PROG.EXE", "OTHER.EXE", false},
        Case{"PROG.EXE", "D:PROG.EXE", false}, Case{"PROG.EXE", "A:MISSING.EXE", false}}) {
    bool same = !c.same;
    EXPECT_EQ(SameFile(c.a, c.b, same), 0) << c.a << " " << c.b;
    EXPECT_EQ(same, c.same) << c.a << " " << c.b;
  }
  bool same = true;
  EXPECT_EQ(SameFile("PROG.EXE", "NODIR\\PROG.EXE", same), kErrPathNotFound);
  EXPECT_FALSE(same);
  MountDrive(0, nullptr);
}

TEST_F(DosTest, RenameStaysOnOneDrive) {
  Put("a.txt", "a");
  Put("b.txt", "b");
  EXPECT_EQ(Rename("A.TXT", "B.TXT"), kErrAccessDenied);  // never replaces a file
  EXPECT_EQ(Rename("A.TXT", "D:\\A.TXT"), kErrNotSameDevice);
  EXPECT_EQ(Rename("MISSING", "X"), kErrFileNotFound);
  EXPECT_EQ(Rename("A.TXT", "NODIR\\A.TXT"), kErrPathNotFound);
  std::filesystem::create_directory(c_root + "/sub");
  // A rename may move a file within the drive. The existing directory is found whatever its case,
  // while the new name keeps the case the caller gave.
  ASSERT_EQ(Rename("A.TXT", "SUB\\Moved.Txt"), 0);
  EXPECT_EQ(Get("sub/Moved.Txt"), "a");
  EXPECT_FALSE(HostExists("a.txt"));
}

TEST_F(DosTest, TwentyHandles) {
  Put("f", "");
  std::vector<Handle> open;
  Handle h = 0;
  while (Open("F", kOpenRead, h) == 0) open.push_back(h);
  EXPECT_EQ(open.size(), 17u);  // 20 less the three standard ones
  EXPECT_EQ(Open("F", kOpenRead, h), kErrTooManyFiles);
  // One slot is free now, so the next open must succeed and get that same number.
  ASSERT_EQ(Close(open.back()), 0);
  EXPECT_EQ(Open("F", kOpenRead, h), 0);
  EXPECT_EQ(h, open.back());
}

TEST_F(DosTest, StampRoundTripInTwoSecondSteps) {
  Handle h = 0;
  ASSERT_EQ(Create("STAMP.TXT", 0, h), 0);
  uint16_t done = 0;
  Write(h, "x", 1, done);
  // Packed DOS stamps: hour, minute and seconds halved, so 56 is stored as 28; the date counts
  // years from 1980, so 2023 is 43.
  const uint16_t time = (12 << 11) | (34 << 5) | (56 / 2);
  const uint16_t date = ((2023 - 1980) << 9) | (7 << 5) | 15;
  ASSERT_EQ(SetFileTime(h, time, date), 0);
  ASSERT_EQ(Close(h), 0);

  // The host's modification time is that local time.
  struct tm tm {};
  // struct tm counts years from 1900 and months from 0, so 123 and 6 mean July 2023.
  tm.tm_year = 123;
  tm.tm_mon = 6;
  tm.tm_mday = 15;
  tm.tm_hour = 12;
  tm.tm_min = 34;
  tm.tm_sec = 56;
  // -1 lets mktime work out whether summer time applies on that date.
  tm.tm_isdst = -1;
  struct stat st {};
  ASSERT_EQ(stat((c_root + "/STAMP.TXT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, mktime(&tm));

  ASSERT_EQ(Open("stamp.txt", kOpenRead, h), 0);
  uint16_t t2 = 0, d2 = 0;
  ASSERT_EQ(GetFileTime(h, t2, d2), 0);
  EXPECT_EQ(t2, time);
  EXPECT_EQ(d2, date);
  Close(h);

  // An odd second on the host reads as the even one before it.
  tm.tm_sec = 57;
  // The earlier mktime call filled this field in, so it is set back to undecided.
  tm.tm_isdst = -1;
  // The first entry is the access time, left alone; the second sets the modification time. 57
  // halves to 28, which reads back as 56.
  const struct timespec odd[2] = {{0, UTIME_OMIT}, {mktime(&tm), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (c_root + "/STAMP.TXT").c_str(), odd, 0), 0);
  ASSERT_EQ(Open("stamp.txt", kOpenRead, h), 0);
  ASSERT_EQ(GetFileTime(h, t2, d2), 0);
  EXPECT_EQ(t2, time);
  Close(h);
}

TEST_F(DosTest, StandardHandlesGoToTheConsole) {
  uint16_t done = 0;
  ASSERT_EQ(Write(1, "out\r\n", 5, done), 0);
  ASSERT_EQ(Write(2, "err", 3, done), 0);
  EXPECT_EQ(console.out, "out\r\n");
  EXPECT_EQ(console.err, "err");

  console.input = {"first", "second"};
  // Smaller than one line, so the console has to keep the rest of a line for the next read. It
  // also adds CR LF to each line, and a read of 0 bytes without an error marks the end.
  char buf[4];
  std::string got;
  while (Read(0, buf, sizeof buf, done) == 0 && done > 0) got.append(buf, done);
  EXPECT_EQ(got, "first\r\nsecond\r\n");
}

}  // namespace
}  // namespace dostest
