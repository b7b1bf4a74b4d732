// A blocking IPv4 TCP client with explicit time-outs: every wait (connect,
// each send that makes no progress, each receive) is bounded, an optional
// overall deadline bounds a whole exchange, and a send to a closed peer never
// raises SIGPIPE. The time-outs are injectable so tests run in milliseconds.
// A caller on a GUI thread may hand in a hook that runs now and then while a
// call blocks, to keep its window painted.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace qv {

struct TcpTimeouts {
  int connect_ms = 30000;  // connect
  int send_ms = 30000;     // a send that the peer takes no byte of for this long fails
  int receive_ms = 30000;  // a receive that gets no byte for this long fails
};

// Where a connect failed, in the order the steps run.
enum class TcpConnectResult {
  ok,
  socket_failed,       // no socket could be made (error_number() tells why)
  lookup_failed,       // the host gave no IPv4 address
  connect_failed,      // refused, unreachable or timed out
  own_address_failed,  // the local end of the connection is unknown (error_number())
};

// The IPv4 address for a host text: a text that begins with an ASCII letter
// is looked up by name; any other text must be a numeric IPv4 address
// ("10.0.0.5") and names itself (no reverse look-up). nullopt when neither
// gives an address. The result is in network byte order.
std::optional<uint32_t> lookup_ipv4(const std::string& host);

class TcpClient {
 public:
  explicit TcpClient(TcpTimeouts timeouts = {});
  ~TcpClient();
  TcpClient(const TcpClient&) = delete;
  TcpClient& operator=(const TcpClient&) = delete;

  // Opens a connection to host:port (the port's low 16 bits). On success
  // own_address() holds the dotted local address of the connection.
  TcpConnectResult connect(const std::string& host, int port);

  bool is_open() const { return fd_ >= 0; }
  void close();

  // The errno of the last failed step (0 when none).
  int error_number() const { return error_number_; }

  // Dotted IPv4 address of this end of the connection; empty when closed.
  const std::string& own_address() const { return own_address_; }

  // Sends every byte. False when the connection fails, when the peer takes
  // no byte for send_ms (bytes leaving the socket's send queue count, so a
  // peer that reads slowly but steadily never times out), or when the
  // deadline passes.
  bool send_all(const void* data, std::size_t count);

  // Waits until the peer has taken every byte sent so far, so that a
  // command sent next is not queued behind them. False when the connection
  // fails, when the peer takes no byte for send_ms (as send_all), or when
  // the deadline passes.
  bool wait_until_taken();

  // Waits up to receive_ms for data and reads at most `capacity` bytes.
  // Result: the count read (> 0), 0 when the peer closed the connection, -1
  // on failure, time-out, or a deadline that has passed (checked on every
  // call, also when data is waiting).
  int64_t receive_some(void* data, std::size_t capacity);

  // True when bytes are waiting to be read (or the peer has closed), without
  // waiting. Used to tell that a peer said more than it was asked for.
  bool has_pending_input();

  // Limits every send and receive until clear_deadline() to end by now +
  // milliseconds.
  void set_deadline_in(int64_t milliseconds);
  void clear_deadline() { deadline_.reset(); }

  // Runs `hook` at most every `interval_ms` while a call blocks or moves
  // data (none by default). The hook must not use this client.
  void set_wait_hook(std::function<void()> hook, int interval_ms = 50);

 private:
  // Waits for `events` on the socket for at most `timeout_ms`, cut to the
  // deadline. True when ready.
  bool wait_for(short events, int timeout_ms);
  bool deadline_passed() const;
  // Runs the wait hook when its interval has passed.
  void run_wait_hook();
  // Bytes in the socket's send queue that the peer has not taken yet.
  int64_t queued_bytes() const;
  TcpConnectResult fail(TcpConnectResult result, int error);

  TcpTimeouts timeouts_;
  int fd_ = -1;
  int error_number_ = 0;
  std::string own_address_;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
  std::function<void()> wait_hook_;
  std::chrono::milliseconds hook_interval_{50};
  std::chrono::steady_clock::time_point hook_last_run_{};
};

}  // namespace qv
