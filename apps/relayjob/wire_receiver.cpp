/*
 * Implements MessageReceiver's buffered reads. receive and receive_available both run
 * receive_piece, which loops over three steps: decode a length prefix held in buffer_, hand out a
 * slice of the current message, or read more bytes from the TcpClient into the free tail of
 * buffer_. expected_ and delivered_ carry a message across calls. take_front moves consumed bytes
 * out, so buffer_ always starts at the next unread byte of the stream.
 */
#include "relayjob/wire_receiver.h"

#include <algorithm>
#include <cstring>

namespace qv::relayjob {

// The floor of 8 lets a whole length prefix fit even when every caller asks for smaller pieces.
MessageReceiver::MessageReceiver(std::size_t capacity) : buffer_(std::max<std::size_t>(capacity, 8)) {}

void MessageReceiver::reset() {
  expected_ = -1;
  delivered_ = 0;
  message_size_ = -1;
  count_ = 0;
  protocol_error_ = false;
}

void MessageReceiver::take_front(char* out, std::size_t bytes) {
  if (out) std::memcpy(out, buffer_.data(), bytes);
  // A null `out` discards the bytes, as is done with the prefix.
  std::memmove(buffer_.data(), buffer_.data() + bytes, count_ - bytes);
  count_ -= bytes;
}

int64_t MessageReceiver::receive(TcpClient& tcp, char* out, std::size_t max, int64_t max_message,
                                 bool& complete) {
  return receive_piece(tcp, out, max, max_message, complete, true);
}

int64_t MessageReceiver::receive_available(TcpClient& tcp, char* out, std::size_t max, int64_t max_message,
                                           bool& complete) {
  return receive_piece(tcp, out, max, max_message, complete, false);
}

int64_t MessageReceiver::receive_piece(TcpClient& tcp, char* out, std::size_t max, int64_t max_message,
                                       bool& complete, bool whole_pieces) {
  complete = true;
  max = std::min(max, buffer_.size());
  if (max == 0) return -1;
  for (;;) {
    if (expected_ < 0 && count_ >= 8) {
      uint64_t raw = 0;
      // Little-endian: buffer_[7] becomes the top byte. For example, bytes 05 01 00 00 00 00 00 00
      // give 0x105 = 261.
      for (int i = 7; i >= 0; --i) raw = (raw << 8) | static_cast<unsigned char>(buffer_[i]);
      take_front(nullptr, 8);
      expected_ = static_cast<int64_t>(raw);
      message_size_ = expected_;
      delivered_ = 0;
      // A prefix with its top bit set casts to a negative value and is refused just like one above
      // max_message. protocol_error_ stays set until reset.
      if (expected_ < 0 || expected_ > max_message) {
        protocol_error_ = true;
        return -1;
      }
    }
    // An empty message returns 0 once and clears expected_, so the next call reads a new prefix.
    if (expected_ == 0) {
      expected_ = -1;
      return 0;
    }
    if (expected_ > 0 && count_ > 0) {
      int64_t remaining = expected_ - delivered_;
      // Never more than the caller's piece, even when the buffer holds more
      // (a larger piece size was used before).
      std::size_t piece = static_cast<std::size_t>(std::min<int64_t>({remaining, static_cast<int64_t>(count_),
                                                                       static_cast<int64_t>(max)}));
      // Example: expected_ 10000, delivered_ 8192 and max 4096 give remaining 1808. With count_
      // 3000 the piece is 1808 bytes, it ends the message, and complete stays true.
      if (static_cast<int64_t>(piece) == remaining) {
        take_front(out, piece);
        expected_ = -1;
        delivered_ = 0;
        return static_cast<int64_t>(piece);
      }
      // receive waits until a full max-byte piece is held; receive_available returns whatever has
      // come.
      if (piece == max || !whole_pieces) {
        take_front(out, piece);
        delivered_ += static_cast<int64_t>(piece);
        complete = false;
        return static_cast<int64_t>(piece);
      }
    }
    // A length prefix is read whole even when the caller's pieces are smaller.
    std::size_t limit = std::max<std::size_t>(max, 8);
    // When enough bytes are held, the next pass always decodes a prefix or returns a piece, so the
    // loop cannot spin.
    if (count_ >= limit) continue;
    int64_t got = tcp.receive_some(buffer_.data() + count_, limit - count_);
    // A closed connection or a failed read returns -1, and the bytes already buffered are kept.
    if (got <= 0) return -1;
    count_ += static_cast<std::size_t>(got);
  }
}

}  // namespace qv::relayjob
