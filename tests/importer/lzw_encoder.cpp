/*
 * lzw_encode walks the data, keeping the longest sequence already in its table. When a byte breaks
 * the match it writes that sequence's code at the current width and adds sequence plus byte as the
 * next code. LzwBitWriter packs each code most significant bit first, and finish pads the last
 * byte.
 */
#include "importer/lzw_encoder.h"

#include <unordered_map>

namespace qv::test {

void LzwBitWriter::put(uint32_t code, int width) {
  pending_ = (pending_ << width) | code;
  pending_bits_ += width;
  while (pending_bits_ >= 8) {
    pending_bits_ -= 8;
    bytes_.push_back(static_cast<char>((pending_ >> pending_bits_) & 0xFF));
  }
}

std::string LzwBitWriter::finish() {
  if (pending_bits_ > 0) bytes_.push_back(static_cast<char>((pending_ << (8 - pending_bits_)) & 0xFF));
  pending_bits_ = 0;
  return bytes_;
}

std::string lzw_encode(const std::string& data, bool clear_when_full) {
  constexpr uint32_t kClear = 256, kEnd = 257, kFirstFree = 258;
  LzwBitWriter out;
  std::unordered_map<uint32_t, uint32_t> table;  // (prefix code << 8 | byte) -> code
  int width = 9;
  uint32_t next = kFirstFree;
  auto reset = [&] {
    table.clear();
    width = 9;
    next = kFirstFree;
  };
  // Every data code makes the decoder assign `next`; the width follows.
  auto assign = [&] {
    // With width 9, the code written when next is 511 is still 9 bits; the width then goes to 10,
    // so the following code is 10 bits wide.
    if (next == (1u << width) - 1) ++width;
    ++next;
  };

  out.put(kClear, width);
  if (data.empty()) {
    out.put(kEnd, width);
    return out.finish();
  }
  uint32_t prefix = static_cast<uint8_t>(data[0]);
  for (std::size_t i = 1; i < data.size(); ++i) {
    const uint32_t byte = static_cast<uint8_t>(data[i]);
    const auto found = table.find(prefix << 8 | byte);
    if (found != table.end()) {
      prefix = found->second;
      continue;
    }
    out.put(prefix, width);
    table[prefix << 8 | byte] = next;
    assign();
    // The clear code is written at the old width, 12 bits, before the table and width reset.
    if (clear_when_full && next == 4094) {
      out.put(kClear, width);
      reset();
    }
    prefix = byte;
  }
  out.put(prefix, width);
  // Keeps the width in step for the end code: if this assignment reaches 2^width - 1, the end code
  // is one bit wider.
  assign();
  out.put(kEnd, width);
  return out.finish();
}

}  // namespace qv::test
