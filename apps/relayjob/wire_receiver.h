// The receive side of the server's framing: each server message is an int64
// little-endian byte count N followed by N bytes. MessageReceiver hands a
// message to its caller in pieces of at most `max` bytes, keeping what it has
// read past the current piece (the start of the next message included) for
// the next call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/tcp_client.h"

namespace qv::relayjob {

// Pieces in which text messages reach the list parsers.
inline constexpr std::size_t kTextPieceBytes = 4096;

class MessageReceiver {
 public:
  // `capacity`: the largest piece any caller asks for.
  explicit MessageReceiver(std::size_t capacity);

  // Forgets the message in progress and every buffered byte.
  void reset();

  // Places the next piece of the current message in `out` (at most
  // min(max, capacity) bytes). Result: the byte count (0 only for an empty
  // message) or -1 on a failed or timed-out read, a closed connection, or a
  // length prefix that is negative or above `max_message` (a protocol
  // error). `complete` is true when the piece ends the message, and always
  // with -1.
  int64_t receive(TcpClient& tcp, char* out, std::size_t max, int64_t max_message, bool& complete);

  // As receive, but hands out what of the current message has come as soon
  // as anything has, in pieces of any size up to `max`: a file written as
  // it comes then holds every byte that arrived.
  int64_t receive_available(TcpClient& tcp, char* out, std::size_t max, int64_t max_message, bool& complete);

  // The byte count of the message the last piece came from, as its length
  // prefix said; -1 before the first.
  int64_t message_size() const { return message_size_; }

  // True when bytes of the stream are held that no caller has taken: the
  // rest of a begun message or the start of another.
  bool holds_bytes() const { return count_ > 0 || expected_ >= 0; }

  // True after a length prefix was refused.
  bool protocol_error() const { return protocol_error_; }

 private:
  void take_front(char* out, std::size_t bytes);
  // receive, in whole pieces of `max` bytes or in what has come.
  int64_t receive_piece(TcpClient& tcp, char* out, std::size_t max, int64_t max_message, bool& complete,
                        bool whole_pieces);

  int64_t expected_ = -1;   // bytes of the current message; -1 before its prefix
  int64_t delivered_ = 0;   // bytes of it already handed out
  int64_t message_size_ = -1;
  std::size_t count_ = 0;   // bytes held in buffer_
  std::vector<char> buffer_;
  bool protocol_error_ = false;
};

}  // namespace qv::relayjob
