// A device that went away is opened again only when the same device comes back: never a
// pty, whose number the next program that asks gets; a USB adapter by its by-id name or
// by its vendor, product and serial number in sysfs (here a made-up sysfs tree that
// gives ptys the identity of USB adapters).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/host/serial/line_identity.h"
#include "pc/host/serial/serial_tty.h"
#include "tests/pc/host/serial/temp_dir.h"

namespace pc::host {
namespace {

namespace fs = std::filesystem;

// A pty of the test's own, closed at the end unless closed before.
struct Pty {
  Pty() {
    char buffer[256] = {};
    if (openpty(&master, &slave, buffer, nullptr, nullptr) != 0) return;
    name = buffer;
    struct stat st {};
    if (stat(buffer, &st) == 0) device = st.st_rdev;
  }
  ~Pty() { Close(); }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;
  void Close() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
    master = slave = -1;
  }
  // Whether a program made it its own: the exclusive flag or raw mode with PARMRK.
  bool Taken() const {
    int exclusive = 0;
    ioctl(slave, TIOCGEXCL, &exclusive);
    struct termios t {};
    tcgetattr(slave, &t);
    return exclusive != 0 || (t.c_iflag & PARMRK) != 0;
  }
  int master = -1;
  int slave = -1;
  std::string name;
  dev_t device = 0;
};

void WriteText(const fs::path& file, const std::string& text) {
  std::ofstream(file) << text << "\n";
}

// Gives device the sysfs entries of a USB serial adapter's tty: the device with its
// vendor, product and serial number, its interface, and the tty under it. A device
// number given out again gets the new adapter's entries, as on a re-plug.
void AddUsbTty(const std::string& sysfs, dev_t device, const std::string& vendor,
               const std::string& product, const std::string& serial) {
  static int plugged = 0;
  const std::string number = std::to_string(++plugged);
  const fs::path usb = fs::path(sysfs) / "devices" / "usb1" / ("1-" + number);
  const fs::path interface = usb / ("1-" + number + ":1.0");
  const fs::path tty = interface / "ttyUSB0" / "tty" / "ttyUSB0";
  fs::create_directories(tty);
  WriteText(usb / "idVendor", vendor);
  WriteText(usb / "idProduct", product);
  WriteText(usb / "serial", serial);
  WriteText(interface / "bInterfaceNumber", "00");
  const fs::path entry = fs::path(sysfs) / "dev" / "char" /
                         (std::to_string(major(device)) + ":" + std::to_string(minor(device)));
  fs::create_directories(entry.parent_path());
  fs::remove(entry);
  fs::create_symlink(tty, entry);
}

void PointLink(const std::string& link, const std::string& target) {
  fs::remove(link);
  fs::create_symlink(target, link);
}

// A line on a link, with what it told its owner.
struct WatchedLine {
  explicit WatchedLine(const TempDir& dir) {
    places.sysfs_root = dir.path + "/sys";
    places.by_id_directory = dir.path + "/by-id";
    fs::create_directories(places.sysfs_root);
    fs::create_directories(places.by_id_directory);
    tty.set_lock_directory(dir.path);
    tty.set_identity_places(places);
    tty.on_gone = [this](const std::string& p, const std::string&) { told.push_back("gone " + p); };
    tty.on_back = [this](const std::string& p) { told.push_back("back " + p); };
    tty.on_refused = [this](const std::string& p, const std::string& why) {
      told.push_back("refused " + p + ": " + why);
    };
  }
  IdentityPlaces places;
  SerialTty tty;
  std::vector<std::string> told;
};

// Runs the line's pumps a second apart, as the idle wait would.
void PumpSeconds(SerialTty& tty, uint64_t& now_us, int seconds) {
  for (int i = 0; i < seconds; ++i) {
    now_us += SerialTty::kReopenIntervalUs;
    tty.Pump(now_us);
  }
}

// Kernel ptys: after one closes, the next to be opened gets its number; the line that was
// on it neither looks for it nor takes it, whether named directly or through a link.
TEST(SerialTtyReopen, AClosedPtyIsGoneForGood) {
  for (const bool through_link : {true, false}) {  // the link first: the other may skip
    SCOPED_TRACE(through_link ? "through a link" : "by its own name");
    TempDir dir;
    WatchedLine line(dir);
    auto first = std::make_unique<Pty>();
    ASSERT_GE(first->master, 0);
    const std::string path = through_link ? dir.path + "/ttyUSB0" : first->name;
    if (through_link) PointLink(path, first->name);
    std::string why;
    ASSERT_TRUE(line.tty.Open(path, why)) << why;
    const std::string number = first->name;
    first.reset();
    uint64_t now_us = 0;
    line.tty.Pump(now_us);
    ASSERT_TRUE(line.tty.gone());
    EXPECT_TRUE(line.tty.gone_for_good());
    EXPECT_EQ(line.tty.WakeLimitUs(), kNever) << "nothing is looked for";
    // The number given out again (held until it is; another program may take it first).
    std::vector<std::unique_ptr<Pty>> others;
    while (others.size() < 32 && (others.empty() || others.back()->name != number)) {
      others.push_back(std::make_unique<Pty>());
    }
    Pty& reused = *others.back();
    if (through_link) PointLink(path, reused.name);
    if (!through_link && reused.name != number)
      GTEST_SKIP() << number << " was not given out again";
    PumpSeconds(line.tty, now_us, 3);
    EXPECT_TRUE(line.tty.gone());
    EXPECT_FALSE(reused.Taken()) << reused.name << " was opened as the line";
    EXPECT_EQ(line.told, (std::vector<std::string>{"gone " + path,
                                                   "refused " + path + ": a closed pty is gone"}));
  }
}

struct ComesBackCase {
  const char* name;
  // What the path and the original's by-id name point at after the re-plug: the
  // original's twin (same vendor, product, serial), another adapter, or nothing.
  enum Device { kTwin, kOther, kNone };
  Device at_path;
  Device by_id;
  bool reopened;
  const char* refusal;  // what is told when it is not
};

// The original is 0403:6001 serial A1; its twin has the same identity, the other adapter
// serial B2.
TEST(SerialTtyReopen, AUsbAdapterIsTakenBackOnlyWhenItIsTheSameHardware) {
  using D = ComesBackCase;
  const ComesBackCase cases[] = {
      {"the same adapter", D::kTwin, D::kNone, true, ""},
      {"another adapter at the path", D::kOther, D::kNone, false,
       "another device: 0403:6001 serial B2 interface 00"},
      {"the by-id name on another adapter", D::kOther, D::kTwin, false,
       "another device: 0403:6001 serial B2 interface 00"},
      {"the by-id name on the device at the path", D::kOther, D::kOther, true, ""},
  };
  for (const ComesBackCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WatchedLine line(dir);
    const std::string path = dir.path + "/ttyUSB0";
    const std::string by_id = line.places.by_id_directory + "/usb-TONO_Theta-777_A1-if00-port0";
    std::string why;
    {
      Pty original;
      AddUsbTty(line.places.sysfs_root, original.device, "0403", "6001", "A1");
      PointLink(path, original.name);
      PointLink(by_id, original.name);
      ASSERT_TRUE(line.tty.Open(path, why)) << why;
      line.tty.Configure({1200, 8, Parity::kNone, 2});
      line.tty.SetControl(true, true);
    }
    fs::remove(path);
    fs::remove(by_id);
    uint64_t now_us = 0;
    line.tty.Pump(now_us);
    ASSERT_TRUE(line.tty.gone());
    ASSERT_FALSE(line.tty.gone_for_good());
    PumpSeconds(line.tty, now_us, 1);  // nothing there yet

    Pty twin, other;
    AddUsbTty(line.places.sysfs_root, twin.device, "0403", "6001", "A1");
    AddUsbTty(line.places.sysfs_root, other.device, "0403", "6001", "B2");
    const auto device_name = [&](ComesBackCase::Device d) {
      return d == D::kTwin ? twin.name : other.name;
    };
    PointLink(path, device_name(c.at_path));
    if (c.by_id != D::kNone) PointLink(by_id, device_name(c.by_id));
    PumpSeconds(line.tty, now_us, 3);
    Pty& there = c.at_path == D::kTwin ? twin : other;
    EXPECT_EQ(!line.tty.gone(), c.reopened);
    EXPECT_EQ(there.Taken(), c.reopened);
    std::vector<std::string> told = {"gone " + path};
    told.push_back(c.reopened ? "back " + path : "refused " + path + ": " + c.refusal);
    EXPECT_EQ(line.told, told) << "a refusal is told once";
    if (!c.reopened) continue;
    // Back with the line's settings, and working.
    struct termios t {};
    ASSERT_EQ(tcgetattr(there.slave, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), B1200);
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    line.tty.Transmit(0, 'K');
    struct pollfd p {
      there.master, POLLIN, 0
    };
    ASSERT_EQ(poll(&p, 1, 1000), 1);
    char got = 0;
    EXPECT_EQ(read(there.master, &got, 1), 1);
    EXPECT_EQ(got, 'K');
    line.tty.Close();
  }
}

// A refused device that goes and makes room for the right one: the line takes that one.
TEST(SerialTtyReopen, TheRightDeviceAfterARefusedOneIsTakenBack) {
  TempDir dir;
  WatchedLine line(dir);
  const std::string path = dir.path + "/ttyUSB0";
  std::string why;
  {
    Pty original;
    AddUsbTty(line.places.sysfs_root, original.device, "067b", "2303", "X9");
    PointLink(path, original.name);
    ASSERT_TRUE(line.tty.Open(path, why)) << why;
  }
  uint64_t now_us = 0;
  line.tty.Pump(now_us);
  {
    Pty cat_cable;
    AddUsbTty(line.places.sysfs_root, cat_cable.device, "10c4", "ea60", "CAT");
    PointLink(path, cat_cable.name);
    PumpSeconds(line.tty, now_us, 2);
    EXPECT_FALSE(cat_cable.Taken());
  }
  fs::remove(path);
  PumpSeconds(line.tty, now_us, 1);
  Pty twin;
  AddUsbTty(line.places.sysfs_root, twin.device, "067b", "2303", "X9");
  PointLink(path, twin.name);
  PumpSeconds(line.tty, now_us, 1);
  EXPECT_FALSE(line.tty.gone());
  EXPECT_TRUE(twin.Taken());
  EXPECT_EQ(
      line.told,
      (std::vector<std::string>{
          "gone " + path, "refused " + path + ": another device: 10c4:ea60 serial CAT interface 00",
          "back " + path}));
  line.tty.Close();
}

// The rules for every kind of line, network lines included.
TEST(LineIdentityTest, WhatCountsAsTheSameDevice) {
  using K = LineIdentity::Kind;
  const LineIdentity usb{K::kUsb, "0403:6001 serial A1", {"/dev/serial/by-id/usb-A1"}};
  struct Case {
    const char* name;
    LineIdentity was, now;
    bool same;
    const char* why;
  };
  const Case cases[] = {
      {"same adapter", usb, {K::kUsb, "0403:6001 serial A1", {}}, true, ""},
      {"same by-id name",
       usb,
       {K::kUsb, "0403:6001 serial B2", {"/dev/serial/by-id/usb-A1"}},
       true,
       ""},
      {"other adapter",
       usb,
       {K::kUsb, "0403:6001 serial B2", {}},
       false,
       "another device: 0403:6001 serial B2"},
      {"a pty at the adapter's name", usb, {K::kPty, "", {}}, false, "a pty there now"},
      {"a built-in port at its name", usb, {K::kUnknown, "", {}}, false, "another device there"},
      {"a pty", {K::kPty, "", {}}, {K::kPty, "", {}}, false, "a closed pty is gone"},
      {"a port with nothing to tell it by",
       {},
       {},
       false,
       "not a USB device, cannot tell it is the same"},
      {"the same address", AddressIdentity("radio:4001"), AddressIdentity("radio:4001"), true, ""},
      {"another address", AddressIdentity("radio:4001"), AddressIdentity("radio:4002"), false,
       "another device there"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    EXPECT_EQ(SameDevice(c.was, c.now, why), c.same);
    EXPECT_EQ(why, c.why);
  }
}

}  // namespace
}  // namespace pc::host
