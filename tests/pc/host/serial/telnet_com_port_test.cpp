#include "pc/host/serial/telnet_com_port.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pc::host {
namespace {

using Kind = ComPortEvent::Kind;

struct Fed {
  std::string data;
  std::string reply;
  std::vector<ComPortEvent> events;
};

Fed FeedAll(TelnetComPort& codec, const std::string& bytes, size_t chunk = 0) {
  Fed out;
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  if (chunk == 0) chunk = bytes.size();
  for (size_t at = 0; at < bytes.size(); at += chunk) {
    const size_t n = bytes.size() - at < chunk ? bytes.size() - at : chunk;
    codec.Feed(p + at, n, out.data, out.reply, out.events);
  }
  return out;
}

std::string B(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

// ser2net's opening, as it sends it to a new client.
const std::string kSer2netOpening =
    B({255, 251, 3, 255, 253, 3, 255, 251, 1, 255, 254, 1, 255, 253, 0, 255, 251, 0, 255, 253, 44});

TEST(TelnetComPort, ClientAgreesWithSer2netAndAnswersOnlyWhatItDidNotAsk) {
  TelnetComPort client(TelnetComPort::Role::kClient);
  std::string opening;
  client.Open(opening);
  EXPECT_EQ(opening, B({255, 251, 0, 255, 253, 0, 255, 251, 3, 255, 253, 3, 255, 251, 44}));
  const Fed fed = FeedAll(client, kSer2netOpening);
  // Everything asked for was answered by the server's own offers: only its ECHO, which
  // the client does not want, is refused, and nothing is data.
  EXPECT_EQ(fed.reply, B({255, 254, 1}));
  EXPECT_EQ(fed.data, "");
  ASSERT_EQ(fed.events.size(), 1u);
  EXPECT_EQ(fed.events[0].kind, Kind::kComPortAgreed);
  EXPECT_TRUE(client.com_port_agreed());
  // The same offers again change nothing and are not answered: no loop.
  const Fed again = FeedAll(client, kSer2netOpening);
  EXPECT_EQ(again.reply, B({255, 254, 1}));
  EXPECT_TRUE(again.events.empty());
}

TEST(TelnetComPort, ClientHearsARefusedComPortOption) {
  TelnetComPort client(TelnetComPort::Role::kClient);
  std::string opening;
  client.Open(opening);
  const Fed fed = FeedAll(client, B({255, 254, 44}));
  ASSERT_EQ(fed.events.size(), 1u);
  EXPECT_EQ(fed.events[0].kind, Kind::kComPortRefused);
  EXPECT_FALSE(client.com_port_agreed());
}

TEST(TelnetComPort, DataAndCommandsAreToldApartWhereverTheReadsSplit) {
  // Data with an escaped FFh, a NOP, a baud-rate answer whose value holds an escaped
  // FFh, a modem state, and data again.
  const std::string bytes = "ab" + B({255, 255}) + "c" + B({255, 241}) +
                            B({255, 250, 44, 101, 0, 0, 255, 255, 0, 255, 240}) +
                            B({255, 250, 44, 107, 0x30, 255, 240}) + "d";
  for (size_t chunk : {size_t{0}, size_t{1}, size_t{2}, size_t{5}}) {
    SCOPED_TRACE(chunk);
    TelnetComPort client(TelnetComPort::Role::kClient);
    const Fed fed = FeedAll(client, bytes, chunk);
    EXPECT_EQ(fed.data,
              "ab\xff"
              "cd");
    ASSERT_EQ(fed.events.size(), 2u);
    EXPECT_EQ(fed.events[0],
              (ComPortEvent{Kind::kCommand, ComPortCommand::kSetBaudrate, 0xFF00, 4}));
    EXPECT_EQ(fed.events[1],
              (ComPortEvent{Kind::kCommand, ComPortCommand::kNotifyModemstate, 0x30, 1}));
  }
}

TEST(TelnetComPort, MalformedSubnegotiationsAreDroppedWhole) {
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"a baud rate of 3 bytes", B({255, 250, 44, 101, 0, 4, 176, 255, 240})},
      {"a data size of 2 bytes", B({255, 250, 44, 102, 8, 8, 255, 240})},
      {"a client's command sent to the client", B({255, 250, 44, 1, 0, 0, 4, 176, 255, 240})},
      {"an unknown command", B({255, 250, 44, 113, 1, 255, 240})},
      {"another option", B({255, 250, 24, 101, 0, 0, 4, 176, 255, 240})},
      {"longer than the codec keeps",
       B({255, 250, 44, 100}) + std::string(200, 'x') + B({255, 240})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TelnetComPort client(TelnetComPort::Role::kClient);
    const Fed fed = FeedAll(client, c.bytes + "z");
    EXPECT_TRUE(fed.events.empty());
    EXPECT_EQ(fed.data, "z") << "nothing of the command reaches the line";
  }
}

TEST(TelnetComPort, CommandsAndDataAreEscaped) {
  TelnetComPort client(TelnetComPort::Role::kClient);
  std::string out;
  client.AppendCommand(ComPortCommand::kSetBaudrate, 0x0000FF10, 4, out);
  EXPECT_EQ(out, B({255, 250, 44, 1, 0, 0, 255, 255, 16, 255, 240}));
  TelnetComPort server(TelnetComPort::Role::kServer);
  out.clear();
  server.AppendCommand(ComPortCommand::kSetDatasize, 8, 1, out);
  EXPECT_EQ(out, B({255, 250, 44, 102, 8, 255, 240})) << "a server's answer adds 100";
  out.clear();
  const uint8_t data[] = {1, 255, 2};
  TelnetComPort::AppendData(data, 3, out);
  EXPECT_EQ(out, B({1, 255, 255, 2}));
}

TEST(TelnetComPort, TwoEndsAgreeWithEachOther) {
  TelnetComPort client(TelnetComPort::Role::kClient);
  TelnetComPort server(TelnetComPort::Role::kServer);
  std::string to_server, to_client;
  client.Open(to_server);
  server.Open(to_client);
  // Replies go back and forth until both are quiet; a loop would never end.
  for (int round = 0; round < 10 && !(to_server.empty() && to_client.empty()); ++round) {
    const Fed at_server = FeedAll(server, to_server);
    const Fed at_client = FeedAll(client, to_client);
    EXPECT_EQ(at_server.data + at_client.data, "");
    to_server = at_client.reply;
    to_client = at_server.reply;
  }
  EXPECT_TRUE(to_server.empty() && to_client.empty()) << "the negotiation did not settle";
  EXPECT_TRUE(client.com_port_agreed());
  EXPECT_TRUE(server.com_port_agreed());
}

}  // namespace
}  // namespace pc::host
