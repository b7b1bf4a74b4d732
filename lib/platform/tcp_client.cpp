#include "platform/tcp_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qv {
namespace {

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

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
  deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
}

bool TcpClient::wait_for(short events, int timeout_ms) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  if (deadline_ && *deadline_ < until) until = *deadline_;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() < 0) return false;
    pollfd entry{fd_, events, 0};
    int ready = ::poll(&entry, 1, static_cast<int>(std::min<int64_t>(left.count(), 1 << 30)));
    if (ready > 0) return true;  // errors and hang-ups show in the call that follows
    if (ready < 0 && errno != EINTR) return false;
    if (ready == 0 && std::chrono::steady_clock::now() >= until) return false;
  }
}

bool TcpClient::send_all(const void* data, std::size_t count) {
  if (fd_ < 0) return false;
  const char* next = static_cast<const char*>(data);
  while (count > 0) {
    ssize_t sent = ::send(fd_, next, count, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      next += sent;
      count -= static_cast<std::size_t>(sent);
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      error_number_ = errno;
      return false;
    }
    if (!wait_for(POLLOUT, timeouts_.send_ms)) {
      error_number_ = ETIMEDOUT;
      return false;
    }
  }
  return true;
}

int64_t TcpClient::receive_some(void* data, std::size_t capacity) {
  if (fd_ < 0) return -1;
  for (;;) {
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
