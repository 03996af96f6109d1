// INSTALL from start to end on the scripted PC: both kinds of installation with their
// exact lines and the files they leave, and every way the installation ends early.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "pc/dos/dos.h"
#include "pc/dos/drive.h"
#include "pc/dos/local_drive.h"
#include "pc/rt/files.h"
#include "tests/harness/scripted_drive.h"
#include "tests/install/install_test_support.h"

namespace {

namespace fs = std::filesystem;
using harness::Pc;
using installtest::Bells;
using installtest::kAbortLines;
using installtest::kHyphens78;
using installtest::kHyphens79;
using installtest::LastLines;
using installtest::RowText;
using installtest::RunInstall;

const std::string kTitle = std::string(19, ' ') + " DORV-777 CONTROLLER INSTALLATION (V1.7)";
const std::vector<std::string> kKindPage = {
    kTitle,
    "",
    "DORV-777 can be installed on a hard drive or a floppy drive system.",
    "Which type of drive will you be using?",
    "",
    "      F - a floppy drive system.",
    "      H - a hard drive system.",
    "",
};
const std::vector<std::string> kSameDriveLines = {
    "You CANNOT install DORV-777 onto the same drive containing the DORV-777 source.",
    "If you have a single drive, use A for the DORV-777 disk and tell this program",
    "that drive B has the blank, formatted disk.  You will be instructed to swap",
    "disks in and out of the drive numerous times during the installation process.",
    "When asked to insert disk A, use the DORV-777 disk.  When asked to insert",
    "disk B, use the blank, formatted disk.",
};
const std::string kKindPrompt = "      Enter (F or H):";
const std::string kHardDrivePrompt = "What is the letter designator of your hard drive?";
const std::string kDirectoryPrompt = "Enter the desired directory name:";
const std::string kDiskPrompt = "Do you have a blank, formatted disk prepared (Y/N)?";
const std::string kFloppyPrompt =
    "What is the letter designator of the drive containing the blank disk?";

std::vector<std::string> Rows(const Pc& pc, int first0, int count) {
  std::vector<std::string> rows;
  for (int row = first0; row < first0 + count; ++row) rows.push_back(RowText(pc, row));
  return rows;
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string HostBytes(const std::string& host_path) {
  std::ifstream in(host_path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file of the package where it belongs, with the source's bytes and stamp, the
// programs runnable.
void ExpectInstalled(const std::string& program_dir, const std::string& document_dir) {
  for (const installtest::PackageFile& f : installtest::kPackage) {
    const std::string name = f.name;
    const bool document = name.ends_with(".DOC");
    const std::string host = (document ? document_dir : program_dir) + "/" + name;
    SCOPED_TRACE(host);
    ASSERT_TRUE(fs::is_regular_file(host));
    EXPECT_TRUE(HostBytes(host) == installtest::Contents(f)) << "the source's bytes";
    EXPECT_EQ(installtest::HostTime(host), installtest::kSourceTime) << "its date and time";
    EXPECT_EQ(installtest::HostExecutable(host), !document) << "programs stay runnable";
  }
}

// The host entries under a directory, as relative paths.
std::vector<std::string> Tree(const std::string& dir) {
  std::vector<std::string> entries;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    entries.push_back(fs::relative(e.path(), dir).string());
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

TEST(InstallTest, HardDriveInstallationWritesEveryLineAndLeavesTheUserInTheNewDirectory) {
  Pc pc(installtest::InstallOptions());
  installtest::PutPackage(pc);
  pc.Start(&install::InstallMain);
  pc.RunMs(100);
  EXPECT_EQ(Rows(pc, 0, 7),
            (std::vector<std::string>{
                kTitle, "",
                "Any time you are prompted for user input during the installation, you may press",
                "the Enter key on an empty line to halt the installation process", "", "",
                std::string(18, ' ') + "*** PRESS ANY KEY BUT ENTER TO CONTINUE ***"}));
  EXPECT_EQ(pc.Attr(19, 0), 0x70) << "the title in Black on Light Gray";
  EXPECT_EQ(pc.Attr(59, 0), 0x70);
  EXPECT_EQ(pc.Attr(60, 0), 0x07);
  EXPECT_EQ(pc.Attr(18, 0), 0x07);

  installtest::TypeKeys(pc, " h\rd\r");
  pc.RunMs(2000);
  EXPECT_EQ(
      Rows(pc, 0, 16),
      Join(kKindPage,
           {"      Enter (F or H): h", "", kHyphens79, kHardDrivePrompt + " d", "", kHyphens78,
            "A disk directory will be created to contain the DORV-777 files.", kDirectoryPrompt}));
  EXPECT_EQ(pc.cursor_row0(), 15);
  EXPECT_EQ(pc.cursor_col0(), 34) << "just behind the prompt";
  EXPECT_EQ(pc.Attr(0, 2), 0x07) << "only the title is in colour";

  installtest::TypeKeys(pc, "station\\\r");
  ASSERT_TRUE(pc.RunToEnd());
  EXPECT_EQ(pc.exit_code(), 0);
  EXPECT_EQ(LastLines(pc, 19),
            (std::vector<std::string>{
                "A disk directory will be created to contain the DORV-777 files.",
                kDirectoryPrompt + " station\\",
                "",
                kHyphens78,
                "HARD DRIVE INSTALLATION ON D:\\STATION.....",
                "",
                "Making directory D:\\STATION.....",
                "Making directory D:\\STATION\\USERDATA.....",
                "Making directory D:\\STATION\\DOCUMENT.....",
                "",
                "Copying program file (DORV777.EXE).....",
                "",
                "Copying configuration utility (CONFIGDO.EXE).....",
                "",
                "Copying manual file (DORV777.DOC).....",
                "",
                "Copying typical AMTOR QSO documentation (AMTORQSO.DOC).....",
                "",
                "Installation complete.....",
            }));
  EXPECT_EQ(Bells(pc), 0);

  const std::string dir = pc.drive('D') + "/STATION";
  ExpectInstalled(dir, dir + "/DOCUMENT");
  EXPECT_EQ(Tree(dir),
            (std::vector<std::string>{"CONFIGDO.EXE", "DOCUMENT", "DOCUMENT/AMTORQSO.DOC",
                                      "DOCUMENT/DORV777.DOC", "DORV777.EXE", "USERDATA"}));
  EXPECT_EQ(pc::rt::GetDir(0), "D:\\STATION") << "the user is left in the new directory";
}

TEST(InstallTest, FloppyInstallationCopiesIntoTheCurrentDirectoryOfTheDisk) {
  Pc pc(installtest::InstallOptions());
  installtest::PutPackage(pc);
  fs::create_directory(pc.drive('A') + "/DISK");
  ASSERT_EQ(pc::dos::ChangeDirectory("A:\\DISK"), 0);
  RunInstall(pc, " F\ry\ra\r");
  EXPECT_EQ(pc.exit_code(), 0);
  EXPECT_EQ(LastLines(pc, 24),
            (std::vector<std::string>{
                "      Enter (F or H): F",
                "",
                kHyphens78,
                "FLOPPY DRIVE INSTALLATION.....",
                "",
                "You MUST have a blank, FORMATTED floppy disk ready in order to complete",
                "this installation.  If one is not ready, you will be returned to DOS",
                "where you can prepare a disk using the FORMAT command.",
                "",
                kDiskPrompt + " y",
                "",
                kHyphens78,
                kFloppyPrompt + " a",
                "",
                kHyphens78,
                "Copying program file (DORV777.EXE).....",
                "",
                "Copying configuration utility (CONFIGDO.EXE).....",
                "",
                "Copying manual file (DORV777.DOC).....",
                "",
                "Copying typical AMTOR QSO documentation (AMTORQSO.DOC).....",
                "",
                "Installation complete.....",
            }));
  ExpectInstalled(pc.drive('A') + "/DISK", pc.drive('A') + "/DISK");
  EXPECT_EQ(Tree(pc.drive('A')),
            (std::vector<std::string>{"DISK", "DISK/AMTORQSO.DOC", "DISK/CONFIGDO.EXE",
                                      "DISK/DORV777.DOC", "DISK/DORV777.EXE"}))
      << "no directories on a floppy disk";
  EXPECT_EQ(pc::rt::GetDir(0), "C:\\") << "a floppy installation leaves the current drive";
}

TEST(InstallTest, TheDirectoryNameIsCutToTwelveLosesOneBackslashAndIsUpperCase) {
  const struct {
    const char* typed;
    const char* directory;
  } cases[] = {{"dorv\\", "DORV"},
               {"abcdefghijklmno", "ABCDEFGHIJKL"},
               {"abcdefghijk\\\\", "ABCDEFGHIJK"},
               {"x\\\\", "X"},
               {"Ham2\bm", "HAMM"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Pc pc(installtest::InstallOptions());
    installtest::PutPackage(pc);
    RunInstall(pc, std::string(" h\rd\r") + c.typed + "\r");
    EXPECT_EQ(pc.exit_code(), 0);
    EXPECT_EQ(LastLines(pc, 1), (std::vector<std::string>{"Installation complete....."}));
    ExpectInstalled(pc.drive('D') + "/" + c.directory,
                    pc.drive('D') + "/" + c.directory + "/DOCUMENT");
  }
}

TEST(InstallTest, ReinstallingTheSameVersionOverwritesEveryFile) {
  Pc pc(installtest::InstallOptions());
  installtest::PutPackage(pc);
  const std::string dir = pc.drive('D') + "/DORV";
  fs::create_directories(dir + "/USERDATA");
  fs::create_directories(dir + "/DOCUMENT");
  std::ofstream(dir + "/DORV777.EXE") << "old program";
  std::ofstream(dir + "/USERDATA/DORV.LOG") << "the log";
  installtest::SetHostTime(dir + "/DORV777.EXE", installtest::kSourceTime);
  RunInstall(pc, " h\rD\rDORV\r");
  EXPECT_EQ(pc.exit_code(), 0);
  EXPECT_EQ(LastLines(pc, 1), (std::vector<std::string>{"Installation complete....."}));
  ExpectInstalled(dir, dir + "/DOCUMENT");
  EXPECT_EQ(HostBytes(dir + "/USERDATA/DORV.LOG"), "the log") << "the user's data stays";
}

// The ways INSTALL ends before "Installation complete.....", with exit code 0.
struct EndCase {
  const char* name;
  std::string keys;
  std::vector<std::string> last_lines;
  int bells = 0;
  enum class Setup {
    kPackage,
    kNoProgram,
    kNewerOnHardDrive,
    kNewerOnFloppy
  } setup = Setup::kPackage;
};

void PrintTo(const EndCase& c, std::ostream* os) {
  *os << c.name;
}

class InstallEndsTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(InstallEndsTest, EndsWithItsLinesAndWritesNothing) {
  const EndCase& c = GetParam();
  Pc pc(installtest::InstallOptions());
  installtest::PutPackage(pc, c.setup == EndCase::Setup::kNoProgram ? "DORV777.EXE" : "");
  const std::string newer = c.setup == EndCase::Setup::kNewerOnHardDrive ? pc.drive('D') + "/DORV"
                            : c.setup == EndCase::Setup::kNewerOnFloppy  ? pc.drive('A')
                                                                         : std::string();
  if (!newer.empty()) {
    fs::create_directories(newer);
    std::ofstream(newer + "/DORV777.EXE") << "newer";
    installtest::SetHostTime(newer + "/DORV777.EXE", installtest::kSourceTime + 2);
  }
  const std::vector<std::string> drive_a = Tree(pc.drive('A')), drive_d = Tree(pc.drive('D'));
  const std::vector<std::string> drive_c = Tree(pc.drive_c());

  RunInstall(pc, c.keys);
  EXPECT_EQ(pc.exit_code(), 0);
  EXPECT_EQ(LastLines(pc, static_cast<int>(c.last_lines.size())), c.last_lines) << pc.ScreenText();
  EXPECT_EQ(Bells(pc), c.bells);
  EXPECT_EQ(Tree(pc.drive('A')), drive_a) << "nothing written";
  EXPECT_EQ(Tree(pc.drive('D')), drive_d);
  EXPECT_EQ(Tree(pc.drive_c()), drive_c);
  if (!newer.empty()) {
    EXPECT_EQ(HostBytes(newer + "/DORV777.EXE"), "newer");
  }
}

const std::string kPressKey = std::string(18, ' ') + "*** PRESS ANY KEY BUT ENTER TO CONTINUE ***";
const std::string kNewerLine = "A newer version of DORV-777 has been previously installed.....";

INSTANTIATE_TEST_SUITE_P(
    Rows, InstallEndsTest,
    ::testing::Values(
        EndCase{"EnterOnTheFirstPage", "\r", Join({kPressKey, "", "", "", ""}, kAbortLines)},
        EndCase{"EmptyKind", " \r", Join({kKindPrompt}, kAbortLines)},
        EndCase{"CtrlCAtAQuestion", " \x03", Join({kKindPrompt}, kAbortLines)},
        EndCase{"CtrlZIsNotAnAnswer", " \x1a\r", Join({kKindPrompt}, kAbortLines), 1},
        EndCase{"ExtendedKeysAreNotPartOfAnAnswer", std::string(" \0\r", 3),
                Join({kKindPrompt}, kAbortLines)},
        EndCase{"WrongAnswersBeepAndAskAgainInPlace",
                " x\rhh\r" + std::string(300, 'h') + "\r\xe9\r\r", Join({kKindPrompt}, kAbortLines),
                4},
        EndCase{"EmptyHardDrive", " h\r\r", Join({kHardDrivePrompt}, kAbortLines)},
        EndCase{"EmptyDirectory", " h\rd\r\r", Join({kDirectoryPrompt}, kAbortLines)},
        EndCase{"LoneBackslashDirectory", " h\rd\r\\\r",
                Join({kDirectoryPrompt + " \\"}, kAbortLines)},
        EndCase{"NoBlankDisk", " f\rN\r", Join({kDiskPrompt + " N", ""}, kAbortLines)},
        EndCase{"EmptyDiskAnswer", " f\r\r", Join({kDiskPrompt}, kAbortLines)},
        EndCase{"EmptyFloppyDrive", " f\ry\r\r", Join({kFloppyPrompt}, kAbortLines)},
        EndCase{"SameDriveForTheHardDrive", " h\rc\r",
                Join({kHardDrivePrompt + " c", ""}, kSameDriveLines), 1},
        // At the bottom of the screen, where an echo that wrapped would scroll the prompt.
        EndCase{"LongWrongAnswerAtTheBottomRow", " f\ry\r" + std::string(300, 'z') + "\rc\r",
                Join({kFloppyPrompt + " c", ""}, kSameDriveLines), 2},
        EndCase{"SameDriveForTheFloppy", " f\ry\rC\r",
                Join({kFloppyPrompt + " C", ""}, kSameDriveLines), 1},
        EndCase{"NoProgramOnTheSourceDisk",
                " h\rd\rdorv\r",
                {"HARD DRIVE INSTALLATION ON D:\\DORV.....", "",
                 "Can't find DORV777.EXE on default drive"},
                1,
                EndCase::Setup::kNoProgram},
        EndCase{"NewerOnTheHardDriveByTwoSeconds",
                " h\rd\rdorv\r",
                {"HARD DRIVE INSTALLATION ON D:\\DORV.....", "", kNewerLine},
                1,
                EndCase::Setup::kNewerOnHardDrive},
        EndCase{"NewerOnTheFloppy",
                " f\ry\ra\r",
                {kFloppyPrompt + " a", "", kHyphens78, kNewerLine},
                1,
                EndCase::Setup::kNewerOnFloppy}),
    [](const auto& info) { return std::string(info.param.name); });

// The target reached as the distribution directory itself: another drive letter on
// its host directory, or a hard-drive directory that is a link to it. Creating a
// target would empty its own source; the installation ends before anything is written.
struct OwnSourceCase {
  const char* name;
  std::string keys;
  std::string target;  // as INSTALL names it
  std::vector<std::string> lines_before;
};

void PrintTo(const OwnSourceCase& c, std::ostream* os) {
  *os << c.name;
}

class InstallOntoItsSourceTest : public ::testing::TestWithParam<OwnSourceCase> {};

TEST_P(InstallOntoItsSourceTest, IsRefusedAndLeavesTheSourceWhole) {
  const OwnSourceCase& c = GetParam();
  Pc pc(installtest::InstallOptions());
  installtest::PutPackage(pc);
  pc::dos::LocalDrive source_again(pc.drive_c());
  pc::dos::MountDrive(0, &source_again);  // A: is the distribution directory too
  fs::create_directory_symlink(pc.drive_c(), pc.drive('D') + "/DORV");
  const std::vector<std::string> drive_c = Tree(pc.drive_c());

  RunInstall(pc, c.keys);
  EXPECT_EQ(pc.exit_code(), 1);
  EXPECT_EQ(LastLines(pc, static_cast<int>(c.lines_before.size()) + 3),
            Join(c.lines_before, {"--- " + c.target + " is the DORV-777 source file itself ---", "",
                                  "Installation aborted....."}))
      << pc.ScreenText();
  EXPECT_EQ(Bells(pc), 1);
  EXPECT_EQ(Tree(pc.drive_c()), drive_c) << "no directory made";
  for (const installtest::PackageFile& f : installtest::kPackage) {
    EXPECT_TRUE(HostBytes(pc.drive_c() + "/" + f.name) == installtest::Contents(f)) << f.name;
  }
  pc::dos::MountDrive(0, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Targets, InstallOntoItsSourceTest,
                         ::testing::Values(OwnSourceCase{"FloppyOnTheSameDirectory",
                                                         " f\ry\ra\r",
                                                         "A:DORV777.EXE",
                                                         {kFloppyPrompt + " a", "", kHyphens78}},
                                           OwnSourceCase{
                                               "HardDriveDirectoryLinkedToIt",
                                               " h\rd\rdorv\r",
                                               "D:\\DORV\\DORV777.EXE",
                                               {"HARD DRIVE INSTALLATION ON D:\\DORV.....", ""}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InstallTest, AFileThatCannotBeCopiedIsReportedAndTheRestInstalled) {
  Pc pc(installtest::InstallOptions());
  installtest::PutPackage(pc, "AMTORQSO.DOC");
  const std::string dir = pc.drive('D') + "/DORV";
  fs::create_directories(dir + "/DOCUMENT/DORV777.DOC");  // the target cannot be created
  RunInstall(pc, " h\rd\rdorv\r");
  EXPECT_EQ(pc.exit_code(), 0);
  EXPECT_EQ(LastLines(pc, 11), (std::vector<std::string>{
                                   "Copying program file (DORV777.EXE).....",
                                   "",
                                   "Copying configuration utility (CONFIGDO.EXE).....",
                                   "",
                                   "Copying manual file (DORV777.DOC).....",
                                   "--- COPY FAILED ---",
                                   "",
                                   "Copying typical AMTOR QSO documentation (AMTORQSO.DOC).....",
                                   "--- COPY FAILED ---",
                                   "",
                                   "Installation complete.....",
                               }));
  EXPECT_EQ(Bells(pc), 2);
  EXPECT_TRUE(HostBytes(dir + "/CONFIGDO.EXE") == installtest::Contents(installtest::kPackage[1]));
  EXPECT_FALSE(fs::exists(dir + "/DOCUMENT/AMTORQSO.DOC"));
}

TEST(InstallTest, ATargetThatIsAFileFailsEveryCopyAndEndsWithTheError) {
  Pc pc(installtest::InstallOptions());
  installtest::PutPackage(pc);
  std::ofstream(pc.drive('D') + "/DORV") << "a file";
  RunInstall(pc, " h\rd\rdorv\r");
  EXPECT_EQ(pc.exit_code(), pc::dos::kErrPathNotFound);
  EXPECT_EQ(LastLines(pc, 19), (std::vector<std::string>{
                                   "HARD DRIVE INSTALLATION ON D:\\DORV.....",
                                   "",
                                   "Making directory D:\\DORV.....",
                                   "Making directory D:\\DORV\\USERDATA.....",
                                   "Making directory D:\\DORV\\DOCUMENT.....",
                                   "",
                                   "Copying program file (DORV777.EXE).....",
                                   "--- COPY FAILED ---",
                                   "",
                                   "Copying configuration utility (CONFIGDO.EXE).....",
                                   "--- COPY FAILED ---",
                                   "",
                                   "Copying manual file (DORV777.DOC).....",
                                   "--- COPY FAILED ---",
                                   "",
                                   "Copying typical AMTOR QSO documentation (AMTORQSO.DOC).....",
                                   "--- COPY FAILED ---",
                                   "",
                                   "Can't change to D:\\DORV: error 3",
                               }));
  EXPECT_EQ(Bells(pc), 5);
  EXPECT_EQ(HostBytes(pc.drive('D') + "/DORV"), "a file");
}

// Drives that fail on cue: each fault as INSTALL meets it, and what it leaves behind.
struct DriveFaultCase {
  const char* name;
  char drive;  // the scripted one
  std::function<void(harness::ScriptedDrive&)> fault;
  std::string keys;
  std::vector<std::string> last_lines;
  int bells;
  const char* target;  // host directory under the target drive
  std::vector<std::string> left;
};

void PrintTo(const DriveFaultCase& c, std::ostream* os) {
  *os << c.name;
}

class InstallDriveFaultTest : public ::testing::TestWithParam<DriveFaultCase> {};

TEST_P(InstallDriveFaultTest, EndsAsTheFailureTableSays) {
  const DriveFaultCase& c = GetParam();
  Pc pc(installtest::InstallOptions());
  installtest::PutPackage(pc);
  harness::ScriptedDrive drive(pc.drive(c.drive));
  pc::dos::MountDrive(static_cast<uint8_t>(c.drive - 'A'), &drive);
  c.fault(drive);
  RunInstall(pc, c.keys);
  EXPECT_EQ(pc.exit_code(), 0);
  EXPECT_EQ(LastLines(pc, static_cast<int>(c.last_lines.size())), c.last_lines) << pc.ScreenText();
  EXPECT_EQ(Bells(pc), c.bells);
  EXPECT_EQ(Tree(pc.drive(c.target[0]) + (c.target + 1)), c.left);
}

const std::vector<std::string> kFloppyCopyFailed = {
    "Copying program file (DORV777.EXE).....",
    "--- COPY FAILED ---",
    "",
    "Copying configuration utility (CONFIGDO.EXE).....",
    "--- COPY FAILED ---",
    "",
    "Copying manual file (DORV777.DOC).....",
    "--- COPY FAILED ---",
    "",
    "Copying typical AMTOR QSO documentation (AMTORQSO.DOC).....",
    "--- COPY FAILED ---",
    "",
    "Installation complete.....",
};

INSTANTIATE_TEST_SUITE_P(
    Faults, InstallDriveFaultTest,
    ::testing::Values(
        // The file cut short is deleted; the one before it stays, none after it is copied.
        DriveFaultCase{"FullDisk",
                       'D',
                       [](harness::ScriptedDrive& d) { d.FillAfter(70001 + 5000); },
                       " h\rd\rdorv\r",
                       {"Copying configuration utility (CONFIGDO.EXE).....",
                        "--- Not enough room on disk for D:\\DORV\\CONFIGDO.EXE ---", "",
                        "Installation aborted....."},
                       1,
                       "D/DORV",
                       {"DOCUMENT", "DORV777.EXE", "USERDATA"}},
        DriveFaultCase{"WriteProtectedFloppy",
                       'A',
                       [](harness::ScriptedDrive& d) { d.WriteProtect(true); },
                       " f\ry\ra\r",
                       kFloppyCopyFailed,
                       4,
                       "A",
                       {}},
        // Listed on the disk, so the version check finds it, but gone when opened.
        DriveFaultCase{"SourceFileVanishes",
                       'C',
                       [](harness::ScriptedDrive& d) { d.Vanish("DORV777.EXE"); },
                       " h\rd\rdorv\r",
                       {"Copying program file (DORV777.EXE).....", "--- COPY FAILED ---", "",
                        "Copying configuration utility (CONFIGDO.EXE).....", "",
                        "Copying manual file (DORV777.DOC).....", "",
                        "Copying typical AMTOR QSO documentation (AMTORQSO.DOC).....", "",
                        "Installation complete....."},
                       1,
                       "D/DORV",
                       {"CONFIGDO.EXE", "DOCUMENT", "DOCUMENT/AMTORQSO.DOC", "DOCUMENT/DORV777.DOC",
                        "USERDATA"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
