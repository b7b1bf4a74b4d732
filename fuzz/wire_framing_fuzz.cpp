// Any bytes from the server, read as framed messages in pieces of any size:
// every message that arrived whole comes out byte for byte, in pieces of the
// piece size and a last piece of the rest; a cut, negative or oversized
// message ends the stream with -1. A plain reading of the framing is the
// oracle.
#include <cstdint>
#include <string>
#include <vector>

#include "relayjob/wire_receiver.h"
#include "wire_fuzz_peer.h"

namespace {

using qv::fuzz::require;

constexpr std::size_t kPieceSizes[] = {1, 3, 8, 100, 4096};
constexpr int64_t kCaps[] = {1 << 16, 100};

// What a plain reading of the framing finds: the whole messages, then how
// many bytes of a cut last message are there (-1 when the stream ends at a
// message boundary or inside a count, or at a refused count).
struct Reading {
  std::vector<std::string> messages;
  int64_t cut_bytes = -1;
  bool refused = false;  // a negative or oversized count
};

Reading read_plainly(const std::string& bytes, int64_t cap) {
  Reading reading;
  std::size_t at = 0;
  while (at + 8 <= bytes.size()) {
    uint64_t raw = 0;
    for (int i = 7; i >= 0; --i) raw = (raw << 8) | static_cast<unsigned char>(bytes[at + i]);
    const int64_t count = static_cast<int64_t>(raw);
    at += 8;
    if (count < 0 || count > cap) {
      reading.refused = true;
      return reading;
    }
    if (static_cast<uint64_t>(count) > bytes.size() - at) {
      reading.cut_bytes = static_cast<int64_t>(bytes.size() - at);
      return reading;
    }
    reading.messages.push_back(bytes.substr(at, static_cast<std::size_t>(count)));
    at += static_cast<std::size_t>(count);
  }
  return reading;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::size_t max = kPieceSizes[data[0] % std::size(kPieceSizes)];
  const int64_t cap = kCaps[(data[0] / std::size(kPieceSizes)) % std::size(kCaps)];
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  qv::standin::StandinServer server;
  if (!server.is_listening()) return 0;
  server.script({"", bytes, 0, 0, qv::standin::ScriptedReply::Then::close});
  qv::TcpClient tcp({1000, 1000, 1000});
  if (tcp.connect("127.0.0.1", server.port()) != qv::TcpConnectResult::ok) return 0;
  const std::string ask = qv::standin::client_frame("ask");
  if (!tcp.send_all(ask.data(), ask.size())) return 0;

  const Reading expected = read_plainly(bytes, cap);
  qv::relayjob::MessageReceiver receiver(max);
  std::vector<char> piece(max);
  bool complete = true;
  for (const std::string& message : expected.messages) {
    std::string got;
    do {
      const int64_t count = receiver.receive(tcp, piece.data(), max, cap, complete);
      require(count >= 0);
      const std::size_t left = message.size() - got.size();
      require(static_cast<std::size_t>(count) == std::min(left, max));
      require(complete == (static_cast<std::size_t>(count) == left));
      got.append(piece.data(), static_cast<std::size_t>(count));
    } while (!complete);
    require(got == message);
  }
  // A cut message gives its whole pieces, then the stream ends.
  for (int64_t whole = expected.cut_bytes / static_cast<int64_t>(max); whole > 0; --whole) {
    require(receiver.receive(tcp, piece.data(), max, cap, complete) == static_cast<int64_t>(max));
    require(!complete);
  }
  require(receiver.receive(tcp, piece.data(), max, cap, complete) == -1);
  require(complete);
  require(receiver.protocol_error() == expected.refused);
  return 0;
}
