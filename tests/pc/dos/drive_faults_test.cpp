// A drive that fails, through the DOS services and the run-time's file variables: each
// fault of the scripted drive reaches the caller as the DOS code a real drive gives, and
// the programs' IOResult as they see it.
#include <functional>

#include "pc/dos/drive.h"
#include "pc/rt/files.h"
#include "tests/harness/scripted_drive.h"
#include "tests/pc/dos/dos_fixture.h"

namespace dostest {
namespace {

using harness::ScriptedDrive;
namespace dos = pc::dos;

// One scenario: the fault is applied to the mounted drive first, then the call runs and its result
// is compared with the expected code.
struct FaultCase {
  const char* what;
  std::function<void(ScriptedDrive&)> fault;
  std::function<uint16_t()> call;  // the DOS code, or the I/O result
  uint16_t expected;
};

class DriveFaults : public DosTest {
 protected:
  // C: on a scripted drive over its temporary directory, which holds OLD.DAT and GONE.TXT.
  void Run(const FaultCase& c) {
    SCOPED_TRACE(c.what);
    Boot();
    // Written straight to the host directory before the fault is applied, so a full or
    // write-protected drive cannot spoil the preparation.
    Put("OLD.DAT", "old");
    Put("GONE.TXT", "soon gone");
    ScriptedDrive drive(c_root);
    // The drive is mounted by address and ends with this function, so the closing Boot() must run
    // while it still exists.
    dos::MountDrive(2, &drive);
    c.fault(drive);
    EXPECT_EQ(c.call(), c.expected);
    Boot();  // nothing of the drive stays mounted past this case
  }
};

// Gives the error of the create or, if that worked, of the write. The byte count is checked only
// when the write was reached, so for a refused create expected_done has no effect.
uint16_t CreateAndWrite(uint16_t count, uint16_t expected_done) {
  dos::Handle h = 0;
  if (const uint16_t err = dos::Create("NEW.DAT", 0, h); err != 0) return err;
  const std::string bytes(count, 'x');
  uint16_t done = 0;
  const uint16_t err = dos::Write(h, bytes.data(), count, done);
  EXPECT_EQ(done, expected_done);
  dos::Close(h);
  return err;
}

uint16_t OpenFor(const char* name, uint8_t access) {
  dos::Handle h = 0;
  const uint16_t err = dos::Open(name, access, h);
  if (err == 0) dos::Close(h);
  return err;
}

TEST_F(DriveFaults, DosServicesGiveWhatARealDriveGives) {
  const auto full_after = [](uint32_t bytes) {
    // Captures the size by value, because the returned function runs long after full_after has
    // returned.
    return [bytes](ScriptedDrive& d) { d.FillAfter(bytes); };
  };
  const auto write_protected = [](ScriptedDrive& d) { d.WriteProtect(true); };
  // With room for 10 bytes, a 16-byte write must give error 0 and a count of 10; callers can
  // notice the full disk only from the count.
  const FaultCase cases[] = {
      // A full disk is a short write, no error, as DOS reports it.
      {"full disk takes what fits", full_after(10), [] { return CreateAndWrite(16, 10); }, 0},
      {"full disk takes nothing more", full_after(0), [] { return CreateAndWrite(4, 0); }, 0},
      {"room enough", full_after(64), [] { return CreateAndWrite(16, 16); }, 0},
      {"write-protected create", write_protected, [] { return CreateAndWrite(1, 0); },
       dos::kErrWriteProtected},
      {"write-protected open for writing", write_protected,
       [] { return OpenFor("OLD.DAT", dos::kOpenReadWrite); }, dos::kErrWriteProtected},
      {"write-protected still reads", write_protected,
       [] { return OpenFor("old.dat", dos::kOpenRead); }, 0},
      {"write-protected delete", write_protected, [] { return dos::Delete("OLD.DAT"); },
       dos::kErrWriteProtected},
      {"write-protected rename", write_protected,
       [] { return dos::Rename("OLD.DAT", "RENAMED.DAT"); }, dos::kErrWriteProtected},
      {"write-protected directory", write_protected, [] { return dos::MakeDirectory("LOGS"); },
       dos::kErrWriteProtected},
      {"file found, then gone when opened", [](ScriptedDrive& d) { d.Vanish("GONE.TXT"); },
       [] {
         dos::FindData found;
         // The search still lists the file, so the failure has to come from the open that follows.
         // This is the gap between finding a file and using it.
         EXPECT_EQ(dos::FindFirst("*.TXT", 0, found), 0);
         EXPECT_EQ(found.name, "GONE.TXT");
         return OpenFor("GONE.TXT", dos::kOpenRead);
       },
       dos::kErrFileNotFound},
      {"directory that cannot be made", [](ScriptedDrive& d) { d.RefuseDirectories(true); },
       [] { return dos::MakeDirectory("LOGS"); }, dos::kErrAccessDenied},
  };
  // Run puts its two files back but does not empty the directory, so a NEW.DAT left by one case
  // may already exist in the next.
  for (const FaultCase& c : cases) Run(c);
}

TEST_F(DriveFaults, FileVariablesSeeThemInIOResult) {
  // Errors from opening or making a directory reach IOResult as the DOS code. A short write has no
  // DOS error, so the run-time turns it into its own 101.
  const FaultCase cases[] = {
      {"full disk: a short block write is 101", [](ScriptedDrive& d) { d.FillAfter(10); },
       [] {
         pc::rt::File f;
         f.Assign("NEW.DAT");
         // A record size of 1 makes the block counts below byte counts.
         f.Rewrite(1);
         const std::string bytes(16, 'x');
         f.BlockWrite(bytes.data(), 16);
         // Read before closing and kept, because IOResult clears the error it returns. The second
         // call drops whatever Close leaves, so that it cannot leak into the next case.
         const uint16_t result = pc::rt::IOResult();
         f.Close();
         pc::rt::IOResult();
         return result;
       },
       101},
      {"full disk: a text file's last line is 101 on closing",
       [](ScriptedDrive& d) { d.FillAfter(4); },
       [] {
         pc::rt::Text t;
         t.Assign("LOG.TXT");
         t.Rewrite();
         // The 20 characters and the line end wait in the text buffer; the drive, with room for 4,
         // sees them only when Close flushes, so the result is read after it.
         t.WriteLine("more than four bytes");
         t.Close();
         return pc::rt::IOResult();
       },
       101},
      {"write-protected rewrite", [](ScriptedDrive& d) { d.WriteProtect(true); },
       [] {
         pc::rt::File f;
         f.Assign("NEW.DAT");
         f.Rewrite(1);
         return pc::rt::IOResult();
       },
       dos::kErrWriteProtected},
      {"vanished file reset", [](ScriptedDrive& d) { d.Vanish("GONE.TXT"); },
       [] {
         pc::rt::Text t;
         t.Assign("GONE.TXT");
         t.Reset();
         return pc::rt::IOResult();
       },
       dos::kErrFileNotFound},
      {"directory refused", [](ScriptedDrive& d) { d.RefuseDirectories(true); },
       [] {
         pc::rt::MkDir("LOGS");
         return pc::rt::IOResult();
       },
       dos::kErrAccessDenied},
  };
  for (const FaultCase& c : cases) Run(c);
}

}  // namespace
}  // namespace dostest
