/*
 * Tests lookup_ipv4 and TcpClient against real loopback sockets. Each TcpClient test starts its
 * own StandinServer on a free port and scripts what it sends back, or, for the connect time-out,
 * uses a bare listener socket. The tests check which step a failed connect reports and how the
 * TcpTimeouts limits and a per-call deadline bound connect, receive and send. Elapsed time is
 * measured with elapsed_ms against wide bounds so a loaded machine still passes.
 */
#include "platform/tcp_client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <vector>

#include "standin_server/standin_server.h"
#include "wire_fixture.h"

namespace qv {
namespace {

using relayjob::test::elapsed_ms;
using standin::ScriptedReply;
using standin::StandinServer;

TEST(LookupIpv4, NumericHostsNameThemselvesAndNamesAreLookedUp) {
  struct Case {
    const char* host;
    const char* address;  // nullptr: no address
  };
  // Numeric hosts include the shortened "127.1" form, expected to read as 127.0.0.1. An empty
  // host, an octet over 255, a name starting with a digit or a leading dash must all give no
  // address, and a name under the reserved .invalid domain never resolves.
  const Case cases[] = {
      {"127.0.0.1", "127.0.0.1"}, {"10.1.2.3", "10.1.2.3"},  {"127.1", "127.0.0.1"},
      {"localhost", "127.0.0.1"}, {"", nullptr},              {"999.1.1.1", nullptr},
      {"1host", nullptr},         {"-127.0.0.1", nullptr},    {"no-such-host.invalid", nullptr},
  };
  for (const Case& c : cases) {
    std::optional<uint32_t> found = lookup_ipv4(c.host);
    if (!c.address) {
      EXPECT_FALSE(found) << c.host;
      continue;
    }
    ASSERT_TRUE(found) << c.host;
    // Comparing against inet_addr means the found address is in network byte order.
    EXPECT_EQ(*found, ::inet_addr(c.address)) << c.host;
  }
}

TEST(TcpClient, ConnectsAndKnowsItsOwnAddress) {
  StandinServer server;
  TcpClient client;
  ASSERT_EQ(client.connect("127.0.0.1", server.port()), TcpConnectResult::ok);
  // own_address is the local end's dotted address; once closed it reads as empty.
  EXPECT_EQ(client.own_address(), "127.0.0.1");
  EXPECT_TRUE(server.wait_until([&] { return server.connections() == 1; }, 2000));
  client.close();
  EXPECT_FALSE(client.is_open());
  EXPECT_EQ(client.own_address(), "");
}

TEST(TcpClient, RefusedAndUnknownHostsFailAtTheirStep) {
  int port = 0;
  {
    // The server closes its listener on leaving this block, so a connect to its port is refused
    // rather than left waiting.
    StandinServer closed_again;  // a port that was free a moment ago
    port = closed_again.port();
  }
  TcpClient client;
  EXPECT_EQ(client.connect("127.0.0.1", port), TcpConnectResult::connect_failed);
  EXPECT_NE(client.error_number(), 0);
  // An empty host fails at lookup, before any connect is tried, and leaves the client closed.
  EXPECT_EQ(client.connect("", port), TcpConnectResult::lookup_failed);
  EXPECT_FALSE(client.is_open());
}

// A listener that never accepts and has a full backlog drops further SYNs,
// so a connect can only time out.
TEST(TcpClient, ConnectTimesOutAtItsLimit) {
  // Binding to port 0 on loopback lets the kernel choose the port, which getsockname reads back;
  // the backlog of 0 fills after very few connects.
  int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 0), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  int port = ntohs(address.sin_port);
  std::vector<std::unique_ptr<TcpClient>> fillers;
  bool timed_out = false;
  // Each filler stays alive in fillers so its queued connection keeps the backlog full. Eight
  // tries allow for a kernel that queues more connections than the backlog asks for.
  for (int i = 0; i < 8 && !timed_out; ++i) {
    fillers.push_back(std::make_unique<TcpClient>(TcpTimeouts{150, 150, 150}));
    auto start = std::chrono::steady_clock::now();
    TcpConnectResult result = fillers.back()->connect("127.0.0.1", port);
    if (result == TcpConnectResult::connect_failed) {
      timed_out = true;
      // 140 rather than 150 leaves room for timer granularity below the 150 ms limit.
      EXPECT_GE(elapsed_ms(start), 140);
      EXPECT_LT(elapsed_ms(start), 1500);
    }
  }
  EXPECT_TRUE(timed_out);
  ::close(listener);
}

TEST(TcpClient, ReceiveFromASilentPeerTimesOut) {
  StandinServer server;
  TcpClient client({1000, 100, 100});
  ASSERT_EQ(client.connect("127.0.0.1", server.port()), TcpConnectResult::ok);
  char byte;
  auto start = std::chrono::steady_clock::now();
  // The server accepts but sends nothing, so the read fails at the 100 ms limit, well before the
  // 1000 ms one.
  EXPECT_EQ(client.receive_some(&byte, 1), -1);
  EXPECT_GE(elapsed_ms(start), 90);
  EXPECT_LT(elapsed_ms(start), 1000);
}

TEST(TcpClient, DeadlineCutsEveryWait) {
  StandinServer server;
  // The scripted reply "ab" goes out in pieces of one byte with a 60 ms pause between them, after
  // the client's frame arrives.
  server.script({"", "ab", 1, 60, ScriptedReply::Then::serve});  // a byte every 60 ms
  TcpClient client({1000, 1000, 1000});
  ASSERT_EQ(client.connect("127.0.0.1", server.port()), TcpConnectResult::ok);
  std::string hello = standin::client_frame("x");
  ASSERT_TRUE(client.send_all(hello.data(), hello.size()));
  // The 30 ms deadline is shorter than both the 1000 ms receive limit and the 60 ms gap, so the
  // read fails because of the deadline.
  client.set_deadline_in(30);
  char byte;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(client.receive_some(&byte, 1), -1);
  EXPECT_LT(elapsed_ms(start), 500);
  client.clear_deadline();
  EXPECT_EQ(client.receive_some(&byte, 1), 1);
  EXPECT_EQ(byte, 'a');
  // A deadline that has passed fails the read even when data waits.
  ASSERT_TRUE(server.wait_until([&] { return server.bytes_sent() == 2; }, 2000));
  ASSERT_TRUE(client.has_pending_input());
  // A deadline of 0 has already passed, so the read fails even though 'b' is waiting.
  client.set_deadline_in(0);
  EXPECT_EQ(client.receive_some(&byte, 1), -1);
  client.clear_deadline();
  EXPECT_EQ(client.receive_some(&byte, 1), 1);
  EXPECT_EQ(byte, 'b');
}

TEST(TcpClient, SendToAPeerThatStopsReadingFailsAfterTheSendLimit) {
  StandinServer server(0, 4096);
  // The server reads nothing, so the 64 MiB block overfills both socket buffers and send_all
  // blocks until the 150 ms limit fails it.
  server.stall_after_bytes(0);
  TcpClient client({1000, 150, 150});
  ASSERT_EQ(client.connect("127.0.0.1", server.port()), TcpConnectResult::ok);
  std::string block(64 << 20, 'x');
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(client.send_all(block.data(), block.size()));
  EXPECT_LT(elapsed_ms(start), 3000);
}

TEST(TcpClient, PeerCloseReadsAsEndAndPendingInputShows) {
  StandinServer server;
  server.script({"", "z", 0, 0, ScriptedReply::Then::close});
  TcpClient client({1000, 300, 300});
  ASSERT_EQ(client.connect("127.0.0.1", server.port()), TcpConnectResult::ok);
  EXPECT_FALSE(client.has_pending_input());
  std::string hello = standin::client_frame("x");
  ASSERT_TRUE(client.send_all(hello.data(), hello.size()));
  // Waiting for the server's close means both 'z' and the end of stream have reached the client
  // before it checks.
  ASSERT_TRUE(server.wait_until([&] { return server.closed_connections() == 1; }, 2000));
  EXPECT_TRUE(client.has_pending_input());
  char byte;
  EXPECT_EQ(client.receive_some(&byte, 1), 1);
  // After the one byte, the peer's close reads as 0, not as an error.
  EXPECT_EQ(client.receive_some(&byte, 1), 0);
}

}  // namespace
}  // namespace qv
