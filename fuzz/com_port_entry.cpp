// Bytes from an RFC 2217 server into the client's side of a network COM port. The first
// input byte is the options: bits 0-2 the read size (1 << n bytes), bit 3 DTR and RTS
// set between reads, bit 4 a new line speed between reads, bit 5 a reconnect halfway;
// the rest is what the server sends. Besides the sanitizers' checks:
// - the line data is a part of the server's bytes, in their order, no more of them;
// - what the client sends back is negotiation and COM-PORT commands only: read at a
//   server, not one byte of it is line data, so nothing the server says comes back
//   as data to the unit;
// - the client's replies stay in proportion to what it was sent (no reply loop);
// - every report for the user is one line of printable text, so no byte of the
//   server's reaches the terminal through it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/entries.h"
#include "fuzz/fuzz_check.h"
#include "pc/host/serial/com_port_client.h"
#include "pc/host/serial/telnet_com_port.h"

namespace fuzz {
namespace {

constexpr pc::LineSettings k1200_8N1{1200, 8, pc::Parity::kNone, 1};
// The whole settings once, with room: the replies' share beside the input's.
constexpr std::size_t kSettingsBytes = 256;

bool IsSubsequence(const std::string& part, const uint8_t* whole, std::size_t size) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < size && at < part.size(); ++i) {
    if (static_cast<uint8_t>(part[at]) == whole[i]) ++at;
  }
  return at == part.size();
}

void CheckReports(pc::host::ComPortClient& client) {
  pc::host::ComPortClient::Report report;
  while (client.TakeReport(report)) {
    Check(!report.text.empty(), "an empty report");
    for (char c : report.text) {
      const auto b = static_cast<unsigned char>(c);
      Check(b >= 0x20 && b < 0x7F, "a report with a byte the terminal would act on");
    }
  }
}

}  // namespace

void RunComPortClient(const uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const uint8_t options = data[0];
  const std::size_t chunk = std::size_t{1} << (options & 7);
  const uint8_t* server = data + 1;
  const std::size_t server_size = size - 1;

  pc::host::ComPortClient client;
  std::string to_server;
  std::string line_data;
  uint64_t now_us = 0;
  client.Start(now_us, to_server);
  client.Configure(k1200_8N1, to_server);
  client.SetControl(true, true, to_server);
  std::size_t starts = 1;
  uint32_t baud = 1200;
  for (std::size_t at = 0; at < server_size; at += chunk) {
    const std::size_t n = server_size - at < chunk ? server_size - at : chunk;
    client.Feed(now_us, server + at, n, line_data, to_server);
    now_us += 100'000;
    client.Tick(now_us);
    if ((options & 0x08) != 0) client.SetControl(at % 2 == 0, true, to_server);
    if ((options & 0x10) != 0) client.Configure({baud ^= 3600, 8, pc::Parity::kNone, 1}, to_server);
    if ((options & 0x20) != 0 && at < server_size / 2 && at + chunk >= server_size / 2) {
      client.Start(now_us, to_server);
      ++starts;
    }
    CheckReports(client);
    const pc::ModemLines lines = client.Modem();
    Check(!client.no_modem_lines() || (lines.cts && lines.dsr && lines.dcd),
          "a port without modem lines that reads them off");
  }
  client.Tick(now_us + pc::host::ComPortClient::kAnswerWaitUs);
  CheckReports(client);

  Check(line_data.size() <= server_size, "more line data than the server sent");
  Check(IsSubsequence(line_data, server, server_size),
        "line data that is not the server's bytes in order");
  const std::size_t changes = (options & 0x18) != 0 ? server_size / chunk + 1 : 0;
  Check(to_server.size() <= 3 * server_size + (starts + changes) * kSettingsBytes,
        "the client's replies out of proportion to what it was sent");

  pc::host::TelnetComPort at_server(pc::host::TelnetComPort::Role::kServer);
  std::string reflected, answers;
  std::vector<pc::host::ComPortEvent> events;
  at_server.Feed(reinterpret_cast<const uint8_t*>(to_server.data()), to_server.size(), reflected,
                 answers, events);
  Check(reflected.empty(), "the client sent the unit bytes that were not its own");
}

}  // namespace fuzz
