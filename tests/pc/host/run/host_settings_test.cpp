#include "pc/host/run/host_settings.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "pc/host/serial/line_kinds.h"

namespace pc::host {
namespace {

class Environment {
 public:
  explicit Environment(std::map<std::string, std::string> values) : values_(std::move(values)) {}
  GetEnv Get() const {
    return [this](const char* name) -> const char* {
      const auto it = values_.find(name);
      return it == values_.end() ? nullptr : it->second.c_str();
    };
  }

 private:
  std::map<std::string, std::string> values_;
};

const HostFacts kFacts{"/home/op", true, 77};

TEST(HostSettings, Defaults) {
  RegisterLineKind("sim", [](const SimSettings&) { return std::unique_ptr<SerialLine>(); });
  const HostSettings s = ReadHostSettings(Environment({}).Get(), kFacts);
  RegisterLineKind("sim", nullptr);
  EXPECT_EQ(s.com, (std::array<std::string, 4>{"sim", "none", "none", "none"}));
  EXPECT_EQ(s.com_irq, (std::array<int, 4>{4, 3, 4, 3}));
  EXPECT_EQ(ReadHostSettings(Environment({}).Get(), kFacts).com[0], "none")
      << "a program without the stand-in has no line on COM1 unless asked";
  EXPECT_EQ(s.lpt, (std::array<std::string, 2>{}));
  EXPECT_EQ(s.drives[2], "/home/op");
  EXPECT_TRUE(s.drives[0].empty());
  EXPECT_EQ(s.adapter, Adapter::kVga);
  EXPECT_TRUE(s.mouse);
  EXPECT_EQ(s.comspec, "/bin/sh");
  EXPECT_EQ(s.sim_seed, 77u);
  EXPECT_FALSE(s.sim_quiet);
  EXPECT_TRUE(s.warnings.empty());
  // A terminal without colours gets a monochrome display.
  EXPECT_EQ(ReadHostSettings(Environment({}).Get(), {"/", false, 1}).adapter, Adapter::kMda);
}

TEST(HostSettings, ValuesFromTheEnvironment) {
  const HostSettings s = ReadHostSettings(Environment({{"DORV_COM1", "NONE"},
                                                       {"DORV_COM2", "/dev/pts/7"},
                                                       {"DORV_COM4", "Sim"},
                                                       {"DORV_COM2_IRQ", "7"},
                                                       {"DORV_COM3_IRQ", "2"},
                                                       {"DORV_LPT2", "/tmp/printer.txt"},
                                                       {"DORV_DRIVE_A", "/mnt/floppy"},
                                                       {"DORV_DRIVE_C", "/srv/dorv"},
                                                       {"DORV_DISPLAY", "MDA"},
                                                       {"DORV_MOUSE", "off"},
                                                       {"SHELL", "/bin/bash"},
                                                       {"DORV_SIM_SEED", "12345"},
                                                       {"DORV_SIM_QUIET", "1"}})
                                              .Get(),
                                          kFacts);
  EXPECT_EQ(s.com, (std::array<std::string, 4>{"none", "/dev/pts/7", "none", "sim"}));
  EXPECT_EQ(s.com_irq, (std::array<int, 4>{4, 7, 2, 3}));
  EXPECT_EQ(s.lpt[1], "/tmp/printer.txt");
  EXPECT_EQ(s.drives[0], "/mnt/floppy");
  EXPECT_EQ(s.drives[2], "/srv/dorv");
  EXPECT_EQ(s.adapter, Adapter::kMda);
  EXPECT_FALSE(s.mouse);
  EXPECT_EQ(s.comspec, "/bin/bash");
  EXPECT_EQ(s.sim_seed, 12345u);
  EXPECT_TRUE(s.sim_quiet);
  EXPECT_FALSE(s.sim_first_call_s.has_value());
  const Environment early_call(std::map<std::string, std::string>{{"DORV_SIM_FIRST_CALL_S", "3"}});
  EXPECT_EQ(ReadHostSettings(early_call.Get(), kFacts).sim_first_call_s, 3u);
  EXPECT_EQ(ReadHostSettings(Environment({{"COMSPEC", "/bin/dash"}, {"SHELL", "/bin/bash"}}).Get(),
                             kFacts)
                .comspec,
            "/bin/dash");
}

// The virtual PC's TZ is the host's offset now in whole hours, the POSIX way round.
TEST(HostSettings, TimeZoneIsTheHostsOffsetNow) {
  struct {
    long offset_s;
    const char* tz;
  } cases[] = {{0, "UTC0"},      {3600, "UTC-1"}, {7200, "UTC-2"}, {-18000, "UTC5"},
               {19800, "UTC-6"}, {-12600, "UTC4"}};  // half hours round away from UTC
  for (const auto& c : cases) {
    HostFacts facts = kFacts;
    facts.utc_offset_s = c.offset_s;
    EXPECT_EQ(ReadHostSettings(Environment({}).Get(), facts).tz, c.tz) << c.offset_s;
  }
}

TEST(HostSettings, UnknownValuesAreReportedAndTheDefaultTaken) {
  const HostSettings s = ReadHostSettings(Environment({{"DORV_DISPLAY", "hercules"},
                                                       {"DORV_MOUSE", "maybe"},
                                                       {"DORV_SIM_SEED", "12x"},
                                                       {"DORV_SIM_FIRST_CALL_S", "-5"},
                                                       {"DORV_COM1_IRQ", "8"},
                                                       {"DORV_COM2_IRQ", "1"},
                                                       {"DORV_COM3_IRQ", "45"},
                                                       {"DORV_COM4_IRQ", "IRQ5"}})
                                              .Get(),
                                          kFacts);
  EXPECT_EQ(s.adapter, Adapter::kVga);
  EXPECT_TRUE(s.mouse);
  EXPECT_EQ(s.sim_seed, 77u);
  EXPECT_FALSE(s.sim_first_call_s.has_value());
  EXPECT_EQ(s.com_irq, (std::array<int, 4>{4, 3, 4, 3}));
  ASSERT_EQ(s.warnings.size(), 8u);
  EXPECT_EQ(s.warnings[0], "DORV_COM1_IRQ: \"8\" is not an IRQ from 2 to 7");
  EXPECT_EQ(s.warnings[3], "DORV_COM4_IRQ: \"IRQ5\" is not an IRQ from 2 to 7");
  EXPECT_EQ(s.warnings[4], "DORV_DISPLAY: \"hercules\" is not vga, ega, cga or mda");
  EXPECT_EQ(s.warnings[7], "DORV_SIM_FIRST_CALL_S: \"-5\" is not a number");
}

TEST(HostSettings, SoundAndBell) {
  struct Case {
    std::map<std::string, std::string> env;
    SoundMode mode;
    std::string wav_path;
    BellKind bell;
    std::string error;  // empty: accepted
  };
  const Case cases[] = {
      {{}, SoundMode::kAuto, "", BellKind::kAudible, ""},
      {{{"DORV_SOUND", "AUDIO"}}, SoundMode::kAudio, "", BellKind::kAudible, ""},
      {{{"DORV_SOUND", "bell"}, {"DORV_BELL", "Flash"}},
       SoundMode::kBell,
       "",
       BellKind::kVisible,
       ""},
      {{{"DORV_SOUND", "off"}, {"DORV_BELL", "bel"}}, SoundMode::kOff, "", BellKind::kAudible, ""},
      // The path keeps its case, and may hold a colon of its own.
      {{{"DORV_SOUND", "File:/tmp/Beeps:1.wav"}},
       SoundMode::kFile,
       "/tmp/Beeps:1.wav",
       BellKind::kAudible,
       ""},
      {{{"DORV_BELL", "off"}}, SoundMode::kAuto, "", BellKind::kOff, ""},
      {{{"DORV_SOUND", "loud"}},
       SoundMode::kAuto,
       "",
       BellKind::kAudible,
       "DORV_SOUND: \"loud\" is not auto, audio, bell, off or file:PATH"},
      {{{"DORV_SOUND", "file:"}},
       SoundMode::kAuto,
       "",
       BellKind::kAudible,
       "DORV_SOUND: \"file:\" is not auto, audio, bell, off or file:PATH"},
      {{{"DORV_BELL", "visual\x1b"}},
       SoundMode::kAuto,
       "",
       BellKind::kAudible,
       "DORV_BELL: \"visual?\" is not bel, flash or off"},
  };
  for (const Case& c : cases) {
    const HostSettings s = ReadHostSettings(Environment(c.env).Get(), kFacts);
    if (!c.error.empty()) {
      EXPECT_EQ(s.errors, std::vector<std::string>{c.error});
      continue;
    }
    EXPECT_TRUE(s.errors.empty()) << s.errors.front();
    EXPECT_EQ(s.sound.mode, c.mode) << c.wav_path;
    EXPECT_EQ(s.sound.wav_path, c.wav_path);
    EXPECT_EQ(s.sound.bell, c.bell);
  }
  // Only off, or no bell, keeps the terminal quiet; only auto and audio try a sound card.
  EXPECT_FALSE((SoundSetting{SoundMode::kOff, "", BellKind::kAudible}).RingsBell());
  EXPECT_TRUE((SoundSetting{SoundMode::kFile, "x", BellKind::kVisible}).RingsBell());
  EXPECT_FALSE((SoundSetting{SoundMode::kBell, "", BellKind::kOff}).RingsBell());
  EXPECT_FALSE((SoundSetting{SoundMode::kFile, "x", BellKind::kAudible}).PlaysTones());
}

// What OpenHostDevices says on standard error, captured; "sim" is a registered line
// kind that keeps the settings it was made with.
class OpenDevices : public testing::Test {
 protected:
  void SetUp() override {
    err_ = open_memstream(&err_text_, &err_size_);
    RegisterLineKind("sim", [this](const SimSettings& settings) {
      made_with_.push_back(settings);
      return std::make_unique<NoLine>();
    });
  }
  void TearDown() override {
    RegisterLineKind("sim", nullptr);
    if (err_ != nullptr) fclose(err_);
    std::free(err_text_);
  }
  std::string ErrText() {
    fflush(err_);
    return std::string(err_text_, err_size_);
  }

  FILE* err_ = nullptr;
  char* err_text_ = nullptr;
  size_t err_size_ = 0;
  HostDevices devices_;
  PcConfig config_;
  std::vector<SimSettings> made_with_;
};

TEST_F(OpenDevices, SimLinesComeFromTheRegisteredKindWithTheSettings) {
  HostSettings s;
  s.com = {"sim", "none", "none", "sim"};
  s.sim_seed = 99;
  s.sim_quiet = true;
  s.sim_first_call_s = 4;
  OpenHostDevices(s, "DORV777", err_, devices_, config_);
  EXPECT_NE(config_.com[0], nullptr);
  EXPECT_NE(config_.com[3], nullptr);
  EXPECT_NE(config_.com[0], config_.com[3]);
  ASSERT_EQ(made_with_.size(), 2u);
  EXPECT_EQ(made_with_[0].seed, 99u);
  EXPECT_TRUE(made_with_[0].quiet);
  EXPECT_EQ(made_with_[0].first_call_s, 4u);
  EXPECT_EQ(ErrText(), "");

  // A program that registered no stand-in has no line there, and says so.
  RegisterLineKind("sim", nullptr);
  OpenHostDevices(s, "DORV777", err_, devices_, config_);
  EXPECT_EQ(config_.com[0], nullptr);
  EXPECT_EQ(ErrText(),
            "DORV777: sim: this program has no unit stand-in\n"
            "DORV777: sim: this program has no unit stand-in\n");
}

TEST_F(OpenDevices, RefusedPortIsNotThereAndSaysWhy) {
  HostSettings s;
  s.com = {"/nonexistent/ttyUSB0", "none", "none", "none"};
  OpenHostDevices(s, "DORV777", err_, devices_, config_);
  EXPECT_EQ(config_.com[0], nullptr);
  EXPECT_TRUE(devices_.com_refused[0]);
  EXPECT_FALSE(devices_.com_refused[1]);
  // One line, with the ports this machine has (which differ from machine to machine).
  const std::string err = ErrText();
  EXPECT_EQ(err.rfind("DORV777: DORV_COM1=/nonexistent/ttyUSB0: does not exist; ", 0), 0u) << err;
  EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
}

TEST_F(OpenDevices, LockedPortIsRefused) {
  int master = -1, slave = -1;
  char name[256] = {};
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  SerialTty other;
  std::string why;
  ASSERT_TRUE(other.Open(name, why));
  HostSettings s;
  s.com = {"none", name, "none", "none"};
  OpenHostDevices(s, "DORV777", err_, devices_, config_);
  EXPECT_EQ(config_.com[1], nullptr);
  // The holder is named by its lock file in the system's lock directory; without one
  // the flock refuses, and the advice says how to find the holder.
  const std::string locked =
      SystemLockDirectory().empty()
          ? std::string("locked by another program; end the program that holds it (fuser -v ") +
                name + " names it)"
          : "locked by host_run_tests (process " + std::to_string(getpid()) +
                "); end that program first";
  EXPECT_EQ(ErrText(), std::string("DORV777: DORV_COM2=") + name + ": " + locked + "\n");
  other.Close();
  OpenHostDevices(s, "DORV777", err_, devices_, config_);
  EXPECT_NE(config_.com[1], nullptr);
  EXPECT_FALSE(devices_.com_refused[1]);
  EXPECT_EQ(config_.com[1], devices_.ttys[1]);
  EXPECT_EQ(config_.com_name[1], name) << "COMPROBE names the device behind the port";
  devices_ = {};
  close(master);
  close(slave);
}

TEST_F(OpenDevices, NetworkPortsAreOpenedOrRefusedBeforeTheRun) {
  // A listening socket answers the connect; its port, once closed, refuses.
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  socklen_t size = sizeof a;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &size);
  const std::string port = std::to_string(ntohs(a.sin_port));
  HostSettings s;
  s.com = {"rfc2217://127.0.0.1:" + port, "tcp://127.0.0.1:" + port, "rfc2217://127.0.0.1", "none"};
  OpenHostDevices(s, "COMPROBE", err_, devices_, config_);
  ASSERT_NE(devices_.remotes[0], nullptr);
  EXPECT_EQ(config_.com[0], devices_.remotes[0]);
  EXPECT_EQ(config_.com_name[0], s.com[0] + " (network port, RFC 2217)")
      << "COMPROBE names the remote port";
  ASSERT_NE(devices_.remotes[1], nullptr);
  EXPECT_EQ(config_.com_name[1], s.com[1] + " (network port, raw TCP: no modem lines)");
  EXPECT_EQ(config_.com[2], nullptr);
  EXPECT_TRUE(devices_.com_refused[2]);
  EXPECT_EQ(ErrText(),
            "COMPROBE: DORV_COM2=" + s.com[1] +
                ": a raw TCP port has no modem lines: CTS is taken as on, so nothing holds the "
                "sending back when the unit's buffer is full; rfc2217:// carries CTS\n"
                "COMPROBE: DORV_COM3=rfc2217://127.0.0.1: not HOST:PORT (an IPv6 address goes "
                "in brackets: [::1]:2001); write it as rfc2217://HOST:PORT, for example "
                "rfc2217://radio-pi:2001\n");
  devices_ = {};
  ::close(listener);
  s.com = {"rfc2217://127.0.0.1:" + port, "none", "none", "none"};
  OpenHostDevices(s, "DORV777", err_, devices_, config_);
  EXPECT_EQ(config_.com[0], nullptr);
  EXPECT_TRUE(devices_.com_refused[0]);
  EXPECT_NE(ErrText().find("DORV777: DORV_COM1=rfc2217://127.0.0.1:" + port +
                           ": connection refused; nothing serves TCP port " + port),
            std::string::npos);
}

TEST_F(OpenDevices, SimPrinterDrivesAndEnvironment) {
  char dir[] = "/tmp/dorv_devices_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string printer = std::string(dir) + "/lpt1.txt";
  HostSettings s;
  s.lpt = {printer, std::string(dir) + "/no/such/dir/lpt2.txt"};
  s.drives[2] = dir;
  s.drives[3] = printer + ".missing";
  s.comspec = "/bin/sh";
  s.tz = "UTC-1";
  s.com_irq = {5, 3, 4, 3};
  OpenHostDevices(s, "CONFIGDO", err_, devices_, config_);
  EXPECT_NE(config_.com[0], nullptr);  // the stand-in
  EXPECT_EQ(config_.com_name[0], "built-in TONO stand-in");
  EXPECT_EQ(config_.com_irq, s.com_irq);
  EXPECT_EQ(devices_.ttys[0], nullptr);
  EXPECT_EQ(config_.com[1], nullptr);
  ASSERT_NE(config_.lpt[0], nullptr);
  EXPECT_EQ(config_.lpt[1], nullptr);
  EXPECT_EQ(config_.drives[2], dir);
  EXPECT_TRUE(config_.drives[3].empty());
  EXPECT_EQ(config_.environment.at("COMSPEC"), "/bin/sh");
  EXPECT_EQ(config_.environment.at("TZ"), "UTC-1");
  const std::string err = ErrText();
  EXPECT_NE(err.find("CONFIGDO: " + std::string(dir) + "/no/such/dir/lpt2.txt: "),
            std::string::npos);
  EXPECT_NE(err.find("CONFIGDO: drive D: " + printer + ".missing: does not exist"),
            std::string::npos);

  // Printed bytes are appended to the file.
  EXPECT_EQ(config_.lpt[0]->Status(), kPrnNotBusy | kPrnSelected);
  EXPECT_TRUE(config_.lpt[0]->Print('O'));
  EXPECT_TRUE(config_.lpt[0]->Print('K'));
  devices_ = {};
  FILE* f = std::fopen(printer.c_str(), "r");
  ASSERT_NE(f, nullptr);
  char got[8] = {};
  EXPECT_EQ(std::fread(got, 1, sizeof got, f), 2u);
  std::fclose(f);
  EXPECT_STREQ(got, "OK");
  unlink(printer.c_str());
  rmdir(dir);
}

}  // namespace
}  // namespace pc::host
