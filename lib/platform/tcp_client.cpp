#include "platform/tcp_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qv {
namespace {

using Clock = std::chrono::steady_clock;

// How often a blocked send looks whether the peer has taken bytes.
constexpr int kSendProgressCheckMs = 50;

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Tells a peer that reads slowly from one that stopped: a send that went
// out, or the socket's send queue shrinking, shows that the peer takes
// bytes; `limit_ms` without either is a stall.
class TakeWatch {
 public:
  explicit TakeWatch(int limit_ms) : limit_(limit_ms), last_progress_(Clock::now()) {}

  void sent() {
    last_progress_ = Clock::now();
    last_queued_ = -1;
  }

  // Notes the queue's size now (-1 when unknown). Returns the milliseconds
  // left before the peer counts as stalled: 0 or less when it does.
  int64_t ms_left(int64_t queued) {
    const auto now = Clock::now();
    if (last_queued_ >= 0 && queued >= 0 && queued < last_queued_) last_progress_ = now;
    last_queued_ = queued;
    return limit_.count() - std::chrono::duration_cast<std::chrono::milliseconds>(now - last_progress_).count();
  }

 private:
  std::chrono::milliseconds limit_;
  Clock::time_point last_progress_;
  int64_t last_queued_ = -1;
};

std::string dotted(uint32_t network_order) {
  char text[INET_ADDRSTRLEN] = {};
  in_addr address{};
  address.s_addr = network_order;
  ::inet_ntop(AF_INET, &address, text, sizeof text);
  return text;
}

}  // namespace

std::optional<uint32_t> lookup_ipv4(const std::string& host) {
  if (host.empty() || host.find('\0') != std::string::npos) return std::nullopt;
  if (!is_ascii_letter(host[0])) {
    // inet_aton accepts the forms the classic inet_addr accepts ("127.1").
    in_addr address{};
    if (::inet_aton(host.c_str(), &address) == 0) return std::nullopt;
    return address.s_addr;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return std::nullopt;
  uint32_t result = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
  ::freeaddrinfo(found);
  return result;
}

TcpClient::TcpClient(TcpTimeouts timeouts) : timeouts_(timeouts) {}

TcpClient::~TcpClient() { close(); }

void TcpClient::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  own_address_.clear();
  deadline_.reset();
}

TcpConnectResult TcpClient::fail(TcpConnectResult result, int error) {
  close();
  error_number_ = error;
  return result;
}

TcpConnectResult TcpClient::connect(const std::string& host, int port) {
  close();
  error_number_ = 0;
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd_ < 0) return fail(TcpConnectResult::socket_failed, errno);

  std::optional<uint32_t> address = lookup_ipv4(host);
  if (!address) return fail(TcpConnectResult::lookup_failed, 0);

  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(static_cast<uint16_t>(port & 0xFFFF));
  peer.sin_addr.s_addr = *address;
  if (::connect(fd_, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
    if (errno != EINPROGRESS) return fail(TcpConnectResult::connect_failed, errno);
    if (!wait_for(POLLOUT, timeouts_.connect_ms)) return fail(TcpConnectResult::connect_failed, ETIMEDOUT);
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
    if (error != 0) return fail(TcpConnectResult::connect_failed, error);
  }

  sockaddr_in local{};
  socklen_t length = sizeof local;
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length) != 0 || local.sin_family != AF_INET)
    return fail(TcpConnectResult::own_address_failed, errno);
  own_address_ = dotted(local.sin_addr.s_addr);
  // Commands are small messages answered at once: do not hold them back.
  int one = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return TcpConnectResult::ok;
}

void TcpClient::set_deadline_in(int64_t milliseconds) {
  deadline_ = Clock::now() + std::chrono::milliseconds(milliseconds);
}

void TcpClient::set_wait_hook(std::function<void()> hook, int interval_ms) {
  wait_hook_ = std::move(hook);
  hook_interval_ = std::chrono::milliseconds(std::max(interval_ms, 1));
  hook_last_run_ = Clock::now();
}

bool TcpClient::deadline_passed() const { return deadline_ && Clock::now() >= *deadline_; }

void TcpClient::run_wait_hook() {
  if (!wait_hook_) return;
  const auto now = Clock::now();
  if (now - hook_last_run_ < hook_interval_) return;
  hook_last_run_ = now;
  wait_hook_();
}

int64_t TcpClient::queued_bytes() const {
  int queued = 0;
  return ::ioctl(fd_, SIOCOUTQ, &queued) == 0 ? queued : -1;
}

bool TcpClient::wait_for(short events, int timeout_ms) {
  auto until = Clock::now() + std::chrono::milliseconds(timeout_ms);
  if (deadline_ && *deadline_ < until) until = *deadline_;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (left.count() < 0) return false;
    // With a hook the wait goes in slices, so the hook keeps its pace.
    int64_t slice = wait_hook_ ? std::min<int64_t>(left.count(), hook_interval_.count()) : left.count();
    pollfd entry{fd_, events, 0};
    int ready = ::poll(&entry, 1, static_cast<int>(std::min<int64_t>(slice, 1 << 30)));
    if (ready > 0) return true;  // errors and hang-ups show in the call that follows
    if (ready < 0 && errno != EINTR) return false;
    run_wait_hook();
    if (ready == 0 && Clock::now() >= until) return false;
  }
}

bool TcpClient::send_all(const void* data, std::size_t count) {
  if (fd_ < 0) return false;
  const char* next = static_cast<const char*>(data);
  TakeWatch watch(timeouts_.send_ms);
  while (count > 0) {
    if (deadline_passed()) {
      error_number_ = ETIMEDOUT;
      return false;
    }
    run_wait_hook();
    ssize_t sent = ::send(fd_, next, count, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      next += sent;
      count -= static_cast<std::size_t>(sent);
      watch.sent();
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      error_number_ = errno;
      return false;
    }
    // The send queue is full. The socket turns writable again only when a
    // third of a large buffer is free, which a slow but steady reader takes
    // long to make: the queue shrinking is what shows the peer still reads.
    const int64_t left = watch.ms_left(queued_bytes());
    if (left <= 0) {
      error_number_ = ETIMEDOUT;
      return false;
    }
    wait_for(POLLOUT, static_cast<int>(std::min<int64_t>(kSendProgressCheckMs, left)));
  }
  return true;
}

bool TcpClient::wait_until_taken() {
  if (fd_ < 0) return false;
  TakeWatch watch(timeouts_.send_ms);
  for (;;) {
    if (deadline_passed()) {
      error_number_ = ETIMEDOUT;
      return false;
    }
    run_wait_hook();
    const int64_t queued = queued_bytes();
    if (queued == 0) return true;
    if (queued < 0) {
      error_number_ = errno;
      return false;
    }
    const int64_t left = watch.ms_left(queued);
    if (left <= 0) {
      error_number_ = ETIMEDOUT;
      return false;
    }
    // Nothing signals a shrinking queue, so it is looked at now and then.
    // Asked for no event, the socket reports only its failure.
    if (wait_for(0, static_cast<int>(std::min<int64_t>(kSendProgressCheckMs, left)))) {
      int error = 0;
      socklen_t length = sizeof error;
      if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
      error_number_ = error != 0 ? error : EPIPE;
      return false;
    }
  }
}

int64_t TcpClient::receive_some(void* data, std::size_t capacity) {
  if (fd_ < 0) return -1;
  for (;;) {
    // A sender that never lets the socket run dry must still meet the
    // deadline: it is checked before every read, not only before a wait.
    if (deadline_passed()) {
      error_number_ = ETIMEDOUT;
      return -1;
    }
    run_wait_hook();
    ssize_t got = ::recv(fd_, data, capacity, MSG_DONTWAIT);
    if (got >= 0) return got;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      error_number_ = errno;
      return -1;
    }
    if (!wait_for(POLLIN, timeouts_.receive_ms)) {
      error_number_ = ETIMEDOUT;
      return -1;
    }
  }
}

bool TcpClient::has_pending_input() {
  if (fd_ < 0) return false;
  pollfd entry{fd_, POLLIN, 0};
  return ::poll(&entry, 1, 0) > 0;
}

}  // namespace qv
