// The client against the stand-in's server over a wire of strings, and against servers
// that answer otherwise.
#include "pc/host/serial/com_port_client.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/host/serial/com_port_server.h"

namespace pc::host {
namespace {

constexpr LineSettings k1200_8N1{1200, 8, Parity::kNone, 1};

std::string B(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

std::string Sb(std::initializer_list<int> body) {
  return B({255, 250, 44}) + B(body) + B({255, 240});
}

// A client and the stand-in's server joined by strings.
struct Wire {
  explicit Wire(LineSettings server_line = k1200_8N1) : server(server_line) {}
  ComPortClient client;
  ComPortServer server;
  std::string to_server, to_client, at_unit, at_pc;
  uint64_t now_us = 0;

  void Connect() {
    client.Start(now_us, to_server);
    server.Start(to_client);
    Settle();
  }
  void Settle() {
    for (int round = 0; round < 20 && !(to_server.empty() && to_client.empty()); ++round) {
      std::string a, b;
      std::swap(a, to_server);
      std::swap(b, to_client);
      server.Feed(reinterpret_cast<const uint8_t*>(a.data()), a.size(), at_unit, to_client);
      client.Feed(now_us, reinterpret_cast<const uint8_t*>(b.data()), b.size(), at_pc, to_server);
    }
    client.Tick(now_us);
  }
  std::string Reports(bool problems) {
    std::string all;
    ComPortClient::Report r;
    while (client.TakeReport(r)) {
      if (r.problem == problems) all += r.text + "\n";
    }
    return all;
  }
};

TEST(ComPortClient, SetsThePortAndFollowsItsModemLines) {
  Wire wire;
  // The UART as it powers up (divisor 0, 5 data bits) is no setting to send.
  wire.client.Configure({0, 5, Parity::kNone, 1}, wire.to_server);
  EXPECT_EQ(wire.to_server, "") << "nothing before the server agrees";
  wire.Connect();
  wire.now_us += ComPortClient::kAnswerWaitUs;
  wire.Settle();
  EXPECT_EQ(wire.Reports(true), "");
  wire.client.Configure(k1200_8N1, wire.to_server);
  wire.client.SetControl(true, true, wire.to_server);
  wire.Settle();
  EXPECT_TRUE(wire.client.com_port_agreed());
  EXPECT_TRUE(wire.server.dtr());
  EXPECT_TRUE(wire.server.rts());
  // The server tells the lines once agreed; then each change.
  EXPECT_EQ(wire.client.Modem(), ModemLines{});
  wire.server.UpdateModem({true, true, false, true}, wire.to_client);
  wire.Settle();
  EXPECT_EQ(wire.client.Modem(), (ModemLines{true, true, false, true}));
  wire.server.UpdateModem({false, true, false, true}, wire.to_client);
  wire.Settle();
  EXPECT_FALSE(wire.client.Modem().cts);
  wire.client.SetControl(false, true, wire.to_server);
  wire.Settle();
  EXPECT_FALSE(wire.server.dtr());
  wire.now_us += ComPortClient::kAnswerWaitUs;
  wire.Settle();
  EXPECT_EQ(wire.Reports(true), "") << "every setting was confirmed";
  EXPECT_EQ(wire.Reports(false), "");
  // Data both ways, FFh included.
  const uint8_t to_unit[] = {'a', 0xFF, 'b'};
  TelnetComPort::AppendData(to_unit, 3, wire.to_server);
  TelnetComPort::AppendData(to_unit, 3, wire.to_client);
  wire.Settle();
  EXPECT_EQ(wire.at_unit,
            "a\xff"
            "b");
  EXPECT_EQ(wire.at_pc,
            "a\xff"
            "b");
}

TEST(ComPortClient, AServerThatCannotDo1200_8N1IsReported) {
  struct Case {
    LineSettings server_line;
    const char* report;
  } cases[] = {
      {{9600, 8, Parity::kNone, 1}, "refused 1200 8N1 (it set 9600 bit/s)\n"},
      {{1200, 7, Parity::kNone, 1}, "refused 1200 8N1 (it set 7 data bits)\n"},
      {{1200, 8, Parity::kEven, 1}, "refused 1200 8N1 (it set even parity)\n"},
      {{1200, 8, Parity::kNone, 2}, "refused 1200 8N1 (it set 2 stop bits)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    Wire wire(c.server_line);
    wire.client.Configure(k1200_8N1, wire.to_server);
    wire.Connect();
    EXPECT_EQ(wire.Reports(true), c.report);
    // Told once, not at every later answer.
    wire.client.Configure(k1200_8N1, wire.to_server);
    wire.client.Configure({2400, 8, Parity::kNone, 1}, wire.to_server);
    wire.client.Configure(k1200_8N1, wire.to_server);
    wire.Settle();
    EXPECT_EQ(wire.Reports(true), "");
  }
}

TEST(ComPortClient, OnlyTheAnswerToTheLastRequestCounts) {
  ComPortClient client;
  std::string out, data;
  client.Start(0, out);
  const std::string agree = B({255, 253, 44});
  client.Feed(0, reinterpret_cast<const uint8_t*>(agree.data()), agree.size(), data, out);
  client.Configure({2400, 8, Parity::kNone, 1}, out);
  client.Configure(k1200_8N1, out);
  // Two speeds asked, answered in order: the first answer is not the speed asked last.
  const std::string answers = Sb({101, 0, 0, 9, 96}) + Sb({101, 0, 0, 4, 176});
  client.Feed(0, reinterpret_cast<const uint8_t*>(answers.data()), answers.size(), data, out);
  ComPortClient::Report report;
  EXPECT_FALSE(client.TakeReport(report)) << report.text;
}

TEST(ComPortClient, SilenceAndRefusalAreReported) {
  struct Case {
    const char* what;
    std::string server_says;
    const char* problem;  // "" for none
    bool no_modem_lines;
  } cases[] = {
      {"no COM-PORT-OPTION", B({255, 254, 44}),
       "does not speak RFC 2217 (it refused COM-PORT-OPTION)\n", false},
      {"nothing at all", "", "does not speak RFC 2217 (no answer to COM-PORT-OPTION)\n", false},
      {"agreed, then nothing answered", B({255, 253, 44}), "did not confirm 1200 8N1\n", false},
      // ser2net on a pty: the port's settings answered, DTR and RTS never, modem state 0.
      {"no answer for DTR and RTS",
       B({255, 253, 44}) + Sb({107, 0}) + Sb({101, 0, 0, 4, 176}) + Sb({102, 8}) + Sb({103, 1}) +
           Sb({104, 1}) + Sb({105, 1}) + Sb({107, 0}),
       "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPortClient client;
    std::string out, data;
    client.Start(0, out);
    client.Configure(k1200_8N1, out);
    client.SetControl(true, true, out);
    client.Feed(0, reinterpret_cast<const uint8_t*>(c.server_says.data()), c.server_says.size(),
                data, out);
    EXPECT_EQ(client.Modem(), ModemLines{});
    const auto take = [&client](std::string& problems, std::string& notes) {
      ComPortClient::Report report;
      while (client.TakeReport(report)) (report.problem ? problems : notes) += report.text + "\n";
    };
    std::string problems, notes;
    client.Tick(0);
    client.Tick(ComPortClient::kAnswerWaitUs - 1);
    take(problems, notes);
    // A refusal is told at once; silence only once the wait is over.
    const bool at_once = c.server_says == B({255, 254, 44});
    EXPECT_EQ(problems, at_once ? c.problem : "");
    client.Tick(ComPortClient::kAnswerWaitUs);
    take(problems, notes);
    EXPECT_EQ(problems, c.problem);
    EXPECT_EQ(client.no_modem_lines(), c.no_modem_lines);
    EXPECT_EQ(!notes.empty(), c.no_modem_lines);
    // Lines that cannot be read read as a pty's do; otherwise as the server said.
    const ModemLines expected =
        c.no_modem_lines ? ModemLines{true, true, false, true} : ModemLines{};
    EXPECT_EQ(client.Modem(), expected);
  }
}

TEST(ComPortClient, AReconnectSendsTheSettingsAgain) {
  Wire wire;
  wire.client.Configure(k1200_8N1, wire.to_server);
  wire.client.SetControl(true, true, wire.to_server);
  wire.Connect();
  ComPortServer fresh(k1200_8N1);
  wire.server = fresh;
  wire.to_server.clear();
  wire.to_client.clear();
  wire.Connect();
  EXPECT_TRUE(wire.server.dtr() && wire.server.rts()) << "DTR and RTS sent again";
  wire.now_us += ComPortClient::kAnswerWaitUs;
  wire.Settle();
  EXPECT_EQ(wire.Reports(true), "");
}

}  // namespace
}  // namespace pc::host
