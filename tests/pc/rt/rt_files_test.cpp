// The run-time's File variables: the I/O result and its pending rule, FileMode, records,
// short transfers, stamps; the directory procedures and the DOS unit.
#include <csignal>

#include "pc/dos/drive.h"
#include "pc/rt/dosunit.h"
#include "pc/rt/files.h"
#include "tests/harness/scripted_drive.h"
#include "tests/pc/dos/dos_fixture.h"

namespace dostest {
namespace {

using pc::rt::File;
using pc::rt::IOResult;

TEST_F(DosTest, PendingResultStopsEveryFileOperation) {
  File missing;
  missing.Assign("MISSING.DAT");
  missing.Reset(1);
  EXPECT_FALSE(missing.is_open());
  EXPECT_EQ(pc::rt::PeekIOResult(), 2);

  File other;
  other.Assign("OTHER.DAT");
  other.Rewrite(1);  // does nothing while 2 is pending
  EXPECT_FALSE(other.is_open());
  EXPECT_FALSE(HostExists("OTHER.DAT"));
  pc::rt::MkDir("NEWDIR");
  EXPECT_FALSE(HostExists("NEWDIR"));

  EXPECT_EQ(IOResult(), 2);  // reading clears it
  EXPECT_EQ(IOResult(), 0);
  other.Rewrite(1);
  EXPECT_EQ(IOResult(), 0);
  EXPECT_TRUE(other.is_open());
  other.Close();
  EXPECT_EQ(IOResult(), 0);
}

TEST_F(DosTest, RunTimeErrorNumbers) {
  File never;
  never.Reset();
  EXPECT_EQ(IOResult(), 102);
  never.Erase();
  EXPECT_EQ(IOResult(), 102);

  File closed;
  closed.Assign("X.DAT");
  char buf[4];
  closed.BlockRead(buf, 1);
  EXPECT_EQ(IOResult(), 103);
  closed.Close();
  EXPECT_EQ(IOResult(), 103);
  EXPECT_TRUE(closed.Eof());
  EXPECT_EQ(IOResult(), 103);
  uint32_t stamp = 1;
  closed.GetFTime(stamp);
  EXPECT_EQ(IOResult(), 103);

  pc::rt::FileMode() = 3;
  Put("x.dat", "");
  closed.Reset();
  EXPECT_EQ(IOResult(), 12);  // an invalid FileMode reaches DOS as its access code
}

TEST_F(DosTest, TypedFileOfShortRecords) {
  struct Record {
    char bytes[63];
  };
  Put("SETUP.CFG", std::string(62, 'x'));
  File f;
  f.Assign("SETUP.CFG");
  f.Reset(sizeof(Record));
  ASSERT_EQ(IOResult(), 0);
  EXPECT_EQ(f.FileSize(), 0u);  // 62 bytes hold no whole record
  Record r{};
  f.Read(&r);
  EXPECT_EQ(IOResult(), 100);
  f.Close();
  EXPECT_EQ(IOResult(), 0);

  Put("SETUP.CFG", std::string(63, 'y') + "z");
  f.Reset(sizeof(Record));
  f.Read(&r);
  EXPECT_EQ(IOResult(), 0);
  EXPECT_EQ(std::string(r.bytes, 63), std::string(63, 'y'));
  EXPECT_EQ(f.FilePos(), 1u);
  EXPECT_TRUE(f.Eof());  // one byte left is no record
  uint16_t done = 9;
  f.BlockRead(&r, 1, &done);  // with a count, a short read is no error
  EXPECT_EQ(done, 0);
  EXPECT_EQ(IOResult(), 0);
  f.Close();
}

TEST_F(DosTest, FileOfBytesReadWriteSeekSize) {
  File f;
  f.Assign("BYTES.DAT");
  f.Rewrite(1);
  const char data[] = "0123456789";
  f.BlockWrite(data, 10);
  EXPECT_EQ(f.FileSize(), 10u);
  f.Seek(4);
  f.BlockWrite("ab", 2);
  EXPECT_EQ(f.FilePos(), 6u);
  f.Seek(0);
  char block[2500];
  uint16_t done = 0;
  f.BlockRead(block, sizeof block, &done);
  EXPECT_EQ(done, 10);
  EXPECT_EQ(std::string(block, done), "0123ab6789");
  EXPECT_TRUE(f.Eof());
  f.Seek(5);
  f.Truncate();
  EXPECT_EQ(f.FileSize(), 5u);
  f.Close();
  EXPECT_EQ(IOResult(), 0);
  EXPECT_EQ(Get("BYTES.DAT"), "0123a");

  // Larger records: sizes and positions count records.
  f.Reset(4);
  EXPECT_EQ(f.FileSize(), 1u);
  f.Close();
  EXPECT_EQ(IOResult(), 0);
}

TEST_F(DosTest, FileModeSelectsTheAccess) {
  Put("ro.exe", "image");
  MakeReadOnly("ro.exe");
  File f;
  f.Assign("RO.EXE");
  f.Reset(1);  // FileMode 2 at start: read/write
  EXPECT_EQ(IOResult(), 5);
  pc::rt::FileMode() = 0;
  f.Reset(1);
  EXPECT_EQ(IOResult(), 0);
  f.BlockWrite("x", 1);
  EXPECT_EQ(IOResult(), 5);  // DOS refuses a write on a read-only handle
  f.Close();
  EXPECT_EQ(IOResult(), 0);

  // Rewrite ignores FileMode: a new file is always open for reading and writing.
  File n;
  n.Assign("NEW.DAT");
  n.Rewrite(1);
  n.BlockWrite("ab", 2);
  n.Seek(0);
  char c[2];
  n.BlockRead(c, 2);
  EXPECT_EQ(IOResult(), 0);
  n.Close();
  Boot();
  EXPECT_EQ(pc::rt::FileMode(), 2);
}

// A full disk (the scripted drive's; a device such as /dev/full is no file to DOS).
TEST_F(DosTest, ShortWriteIsDiskFull) {
  Put("FULL.DAT", "");
  harness::ScriptedDrive full(c_root);
  full.FillAfter(0);
  pc::dos::MountDrive(2, &full);
  File f;
  f.Assign("FULL.DAT");
  pc::rt::FileMode() = 1;
  f.Reset(1);
  ASSERT_EQ(IOResult(), 0);
  char block[32000] = {};
  f.BlockWrite(block, sizeof block);
  EXPECT_EQ(IOResult(), 101);
  uint16_t done = 7;
  f.BlockWrite(block, sizeof block, &done);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(IOResult(), 0);
  f.Close();
}

TEST_F(DosTest, StampsKeptAcrossARewriteInPlace) {
  Put("prog.exe", std::string(100, 'p'));
  File f;
  f.Assign("PROG.EXE");
  f.Reset(1);
  const uint32_t stamp = pc::rt::PackTime({2001, 2, 3, 4, 5, 6});
  f.SetFTime(stamp);
  f.Close();
  ASSERT_EQ(IOResult(), 0);

  f.Reset(1);
  uint32_t before = 0;
  f.GetFTime(before);
  EXPECT_EQ(before, stamp);
  f.Seek(50);
  f.BlockWrite("CHANGED", 7);
  f.SetFTime(before);
  f.Close();
  ASSERT_EQ(IOResult(), 0);
  f.Reset(1);
  uint32_t after = 0;
  f.GetFTime(after);
  EXPECT_EQ(f.FileSize(), 100u);
  f.Close();
  EXPECT_EQ(after, stamp);
  EXPECT_EQ(pc::rt::DosError(), 0);

  const pc::rt::DateTimeRec dt = pc::rt::UnpackTime(stamp);
  EXPECT_EQ(dt.year, 2001);
  EXPECT_EQ(dt.month, 2);
  EXPECT_EQ(dt.day, 3);
  EXPECT_EQ(dt.hour, 4);
  EXPECT_EQ(dt.min, 5);
  EXPECT_EQ(dt.sec, 6);
  EXPECT_EQ(pc::rt::PackTime({2001, 2, 3, 4, 5, 7}), stamp);  // 2-second steps
  EXPECT_LT(pc::rt::PackTime({2001, 2, 3, 4, 5, 6}), pc::rt::PackTime({2001, 2, 3, 4, 5, 8}));
}

TEST_F(DosTest, RenameAndErase) {
  Put("part.tmp", "x");
  File f;
  f.Assign("PART.TMP");
  f.Rename("DONE.DAT");
  EXPECT_EQ(IOResult(), 0);
  EXPECT_EQ(f.name(), "DONE.DAT");
  f.Erase();
  EXPECT_EQ(IOResult(), 0);
  EXPECT_FALSE(HostExists("part.tmp"));
  EXPECT_FALSE(HostExists("DONE.DAT"));
  f.Erase();
  EXPECT_EQ(IOResult(), 2);
}

TEST_F(DosTest, ChDirWithADriveMakesItCurrent) {
  EXPECT_EQ(pc::rt::GetDir(0), "C:\\");
  pc::rt::MkDir("D:\\DORV");
  pc::rt::MkDir("D:\\DORV");
  EXPECT_EQ(IOResult(), 5);  // an existing directory
  pc::rt::ChDir("D:\\NOSUCH");
  EXPECT_EQ(IOResult(), 3);
  EXPECT_EQ(pc::rt::GetDir(0), "C:\\");  // a failed ChDir leaves the drive too
  pc::rt::ChDir("D:\\DORV");
  EXPECT_EQ(IOResult(), 0);
  EXPECT_EQ(pc::rt::GetDir(0), "D:\\DORV");
  EXPECT_EQ(pc::rt::GetDir(3), "C:\\");
  pc::rt::ChDir("C:");  // the bare drive: its directory stays
  EXPECT_EQ(IOResult(), 0);
  EXPECT_EQ(pc::rt::GetDir(0), "C:\\");
  EXPECT_EQ(pc::rt::GetDir(4), "D:\\DORV");
  pc::rt::ChDir("Q:\\");
  EXPECT_EQ(IOResult(), 15);
  EXPECT_EQ(pc::rt::GetDir(17), "Q:\\");
  pc::rt::RmDir("D:\\DORV");
  EXPECT_EQ(IOResult(), 16);
}

TEST_F(DosTest, DosUnitKeepsDosError) {
  Put("editor.com", "");
  pc::rt::SearchRec found;
  pc::rt::FindFirst("EDITOR.EXE", pc::dos::kAttrReadOnly | pc::dos::kAttrArchive, found);
  EXPECT_EQ(pc::rt::DosError(), 18);
  pc::rt::FindFirst("EDITOR.COM", pc::dos::kAttrReadOnly | pc::dos::kAttrArchive, found);
  EXPECT_EQ(pc::rt::DosError(), 0);
  EXPECT_EQ(found.name, "EDITOR.COM");
  pc::rt::Exec("", "");
  EXPECT_EQ(pc::rt::DosError(), 2);

  uint16_t y = 0, m = 0, d = 0, wd = 0;
  pc::rt::SetDate(2024, 2, 30);  // refused quietly
  pc::rt::GetDate(y, m, d, wd);
  EXPECT_EQ(d, 10);
  EXPECT_EQ(wd, 0);  // 10 March 2024 was a Sunday
}

void HandlerA() {}
void HandlerB() {}

TEST_F(DosTest, SwapVectorsExchangesTheRunTimesVectors) {
  pc::SetVector(0x23, HandlerA);  // as DOS had it at the reset
  pc::rt::ResetDosUnit();
  pc::SetVector(0x23, HandlerB);  // the run-time's own
  pc::SetVector(0x10, HandlerB);  // not one of the run-time's
  pc::rt::SwapVectors();
  EXPECT_EQ(pc::GetVector(0x23), &HandlerA);
  EXPECT_EQ(pc::GetVector(0x10), &HandlerB);
  pc::rt::SwapVectors();
  EXPECT_EQ(pc::GetVector(0x23), &HandlerB);
}

}  // namespace
}  // namespace dostest
