// A plain LZW encoder in the TIFF flavour, written for the tests from the
// TIFF 6.0 description and kept apart from the reader's decoder: codes
// most significant bit first, a clear code first, the width growing when the
// next code to assign reaches 2^width - 1, the end code last.
#pragma once

#include <cstdint>
#include <string>

namespace qv::test {

// The stream for `data`. With `clear_when_full` a clear code follows code
// 4093, as TIFF writers do; without it the table grows on to 13-bit codes
// (the caller keeps the data short enough for 5000 entries).
std::string lzw_encode(const std::string& data, bool clear_when_full = true);

// Packs codes of the given widths most significant bit first, the last byte
// padded with zero bits: a stream written code by code.
class LzwBitWriter {
 public:
  void put(uint32_t code, int width);
  std::string finish();

 private:
  std::string bytes_;
  uint64_t pending_ = 0;
  int pending_bits_ = 0;
};

}  // namespace qv::test
