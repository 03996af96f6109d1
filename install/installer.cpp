#include "install/installer.h"

#include <array>
#include <string>
#include <string_view>

#include "install/answers.h"
#include "install/package_copy.h"
#include "pc/rt/console.h"
#include "pc/rt/exit.h"
#include "pc/rt/files.h"

namespace install {
namespace {

constexpr uint8_t kTitleColumn = 20, kPressKeyColumn = 19;
constexpr uint8_t kTitleAttr = 0x70;   // Black on Light Gray
constexpr uint8_t kNormalAttr = 0x07;  // Light Gray on Black
constexpr char kBel = 7, kEnter = 13;
constexpr size_t kHardDriveDividerLength = 79, kDividerLength = 78;

struct PackageFile {
  std::string_view name;
  bool document;  // goes into DOCUMENT on a hard drive
  std::string_view line;
};
constexpr std::array<PackageFile, 4> kPackage = {{
    {"DORV777.EXE", false, "Copying program file (DORV777.EXE)....."},
    {"CONFIGDO.EXE", false, "Copying configuration utility (CONFIGDO.EXE)....."},
    {"DORV777.DOC", true, "Copying manual file (DORV777.DOC)....."},
    {"AMTORQSO.DOC", true, "Copying typical AMTOR QSO documentation (AMTORQSO.DOC)....."},
}};

constexpr std::string_view kAnyLetter = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

struct InstallState {
  char SourceDrive = 'C';
  char TargetDrive = 'C';
  std::string TargetDirectory;
};
InstallState g_install;

void WriteDivider(size_t length) {
  pc::rt::WriteLn(std::string(length, '-'));
}

void WriteTitle() {
  pc::rt::ClrScr();
  pc::rt::GotoXY(kTitleColumn, 1);
  pc::rt::TextAttr() = kTitleAttr;
  pc::rt::Write(" DORV-777 CONTROLLER INSTALLATION (V1.7) ");
  pc::rt::WriteLn();
  pc::rt::TextAttr() = kNormalAttr;
  pc::rt::WriteLn();
}

void ShowFirstPage() {
  WriteTitle();
  pc::rt::WriteLn(
      "Any time you are prompted for user input during the installation, you may press");
  pc::rt::WriteLn("the Enter key on an empty line to halt the installation process");
  pc::rt::WriteLn();
  pc::rt::WriteLn();
  pc::rt::GotoXY(kPressKeyColumn, pc::rt::WhereY());
  pc::rt::Write("*** PRESS ANY KEY BUT ENTER TO CONTINUE ***");
  const char key = pc::rt::ReadKey();
  if (key == 0) pc::rt::ReadKey();  // the rest of an extended key
  if (key == kEnter) {
    for (int i = 0; i < 4; ++i) pc::rt::WriteLn();
    AbortByUser();
  }
}

[[noreturn]] void RefuseSameDrive() {
  pc::rt::Write(kBel);
  pc::rt::WriteLn();
  pc::rt::WriteLn(
      "You CANNOT install DORV-777 onto the same drive containing the DORV-777 source.");
  pc::rt::WriteLn("If you have a single drive, use A for the DORV-777 disk and tell this program");
  pc::rt::WriteLn("that drive B has the blank, formatted disk.  You will be instructed to swap");
  pc::rt::WriteLn("disks in and out of the drive numerous times during the installation process.");
  pc::rt::WriteLn("When asked to insert disk A, use the DORV-777 disk.  When asked to insert");
  pc::rt::WriteLn("disk B, use the blank, formatted disk.");
  pc::rt::Halt(0);
}

void AskTargetDrive(std::string_view question) {
  pc::rt::Write(question);
  g_install.TargetDrive = AskLetter(kAnyLetter);
  if (g_install.TargetDrive == g_install.SourceDrive) RefuseSameDrive();
}

std::string TargetOf(const PackageFile& file, const std::string& program_dir,
                     const std::string& document_dir) {
  return (file.document ? document_dir : program_dir) + std::string(file.name);
}

// Before anything is written: a target that is its own source (the target drive or
// directory is the distribution directory under another name) would be emptied.
void CheckTargetsAreNotTheSource(const std::string& program_dir, const std::string& document_dir) {
  for (const PackageFile& file : kPackage) {
    CheckNotOwnSource(file.name, TargetOf(file, program_dir, document_dir));
  }
}

void CopyPackage(const std::string& program_dir, const std::string& document_dir) {
  for (const PackageFile& file : kPackage) {
    pc::rt::WriteLn(file.line);
    CopyPackageFile(file.name, TargetOf(file, program_dir, document_dir));
    pc::rt::WriteLn();
  }
}

void InstallOnHardDrive() {
  pc::rt::WriteLn();
  WriteDivider(kHardDriveDividerLength);
  AskTargetDrive("What is the letter designator of your hard drive? ");

  pc::rt::WriteLn();
  WriteDivider(kDividerLength);
  pc::rt::WriteLn("A disk directory will be created to contain the DORV-777 files.");
  pc::rt::Write("Enter the desired directory name: ");
  g_install.TargetDirectory = AskDirectoryName();

  const std::string dir = std::string(1, g_install.TargetDrive) + ":\\" + g_install.TargetDirectory;
  pc::rt::WriteLn();
  WriteDivider(kDividerLength);
  pc::rt::WriteLn("HARD DRIVE INSTALLATION ON " + dir + ".....");
  pc::rt::WriteLn();

  CheckInstalledVersion("DORV777.EXE", dir + "\\DORV777.EXE");
  CheckTargetsAreNotTheSource(dir + "\\", dir + "\\DOCUMENT\\");
  for (const std::string& made : {dir, dir + "\\USERDATA", dir + "\\DOCUMENT"}) {
    pc::rt::WriteLn("Making directory " + made + ".....");
    pc::rt::MkDir(made);
    pc::rt::IOResult();  // an existing directory is fine
  }
  pc::rt::WriteLn();
  CopyPackage(dir + "\\", dir + "\\DOCUMENT\\");

  // The user is left in the new directory.
  pc::rt::ChDir(dir);
  if (const uint16_t error = pc::rt::IOResult(); error != 0) {
    pc::rt::Write(kBel);
    pc::rt::WriteLn("Can't change to " + dir + ": error " + std::to_string(error));
    pc::rt::Halt(error);
  }
}

void InstallOnFloppy() {
  pc::rt::WriteLn();
  WriteDivider(kDividerLength);
  pc::rt::WriteLn("FLOPPY DRIVE INSTALLATION.....");
  pc::rt::WriteLn();
  pc::rt::WriteLn("You MUST have a blank, FORMATTED floppy disk ready in order to complete");
  pc::rt::WriteLn("this installation.  If one is not ready, you will be returned to DOS");
  pc::rt::WriteLn("where you can prepare a disk using the FORMAT command.");
  pc::rt::WriteLn();
  pc::rt::Write("Do you have a blank, formatted disk prepared (Y/N)? ");
  if (AskLetter("YN") == 'N') AbortByUser();

  pc::rt::WriteLn();
  WriteDivider(kDividerLength);
  AskTargetDrive("What is the letter designator of the drive containing the blank disk? ");
  pc::rt::WriteLn();
  WriteDivider(kDividerLength);

  const std::string drive = std::string(1, g_install.TargetDrive) + ":";
  CheckInstalledVersion("DORV777.EXE", drive + "DORV777.EXE");
  CheckTargetsAreNotTheSource(drive, drive);
  CopyPackage(drive, drive);
}

}  // namespace

int InstallMain() {
  g_install = {};
  ShowFirstPage();
  g_install.SourceDrive = pc::rt::GetDir(0)[0];

  WriteTitle();
  pc::rt::WriteLn("DORV-777 can be installed on a hard drive or a floppy drive system.");
  pc::rt::WriteLn("Which type of drive will you be using?");
  pc::rt::WriteLn();
  pc::rt::WriteLn("      F - a floppy drive system.");
  pc::rt::WriteLn("      H - a hard drive system.");
  pc::rt::WriteLn();
  pc::rt::Write("      Enter (F or H): ");
  if (AskLetter("FH") == 'H') {
    InstallOnHardDrive();
  } else {
    InstallOnFloppy();
  }
  pc::rt::WriteLn("Installation complete.....");
  return 0;
}

}  // namespace install
