/*
 * Copies or LZW-decodes the strips of an image into one buffer that the caller has zeroed.
 * read_tiff_strips checks the compression and dispatches. Uncompressed strips are read straight
 * into the buffer, and under fill order 2 the whole buffer is then bit-reversed. Each LZW strip is
 * read into a reusable scratch buffer, bit-reversed there, and decoded from a freshly reset
 * LzwState. Both paths keep a running fill count, so every strip lands right after the bytes the
 * strips before it gave.
 */
#include "importer/tiff/tiff_strips.h"

#include <algorithm>
#include <array>
#include <memory>

#include "importer/tiff/tiff_lzw.h"

namespace qv {
namespace {

// This leaves the file position at the end, but read_at seeks before every read, so later reads do
// not depend on it. A failed seek or tell gives 0, which makes every LZW strip count as bad.
int64_t file_size(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return 0;
  const long size = std::ftell(file);
  return size > 0 ? size : 0;
}

// The bytes of a strip that the file holds: 0 for a bad strip.
int64_t bytes_in_file(int32_t offset, int32_t byte_count, int64_t size) {
  // Example: offset 100 with byte count 50 in a 120-byte file gives 20 bytes.
  if (offset < 0 || byte_count < 0 || offset >= size) return 0;
  return std::min<int64_t>(byte_count, size - offset);
}

// Fill order 2 stores the bits of each byte lowest first.
inline constexpr int32_t kFillLowBitFirst = 2;

void reverse_bits(uint8_t* bytes, std::size_t count) {
  // Built once at compile time: bit i of b moves to bit 7 - i, so 0x01 becomes 0x80 and 0x06
  // becomes 0x60.
  static constexpr auto kReversed = [] {
    std::array<uint8_t, 256> table{};
    for (int b = 0; b < 256; ++b)
      for (int i = 0; i < 8; ++i) table[b] = static_cast<uint8_t>(table[b] | ((b >> i & 1) << (7 - i)));
    return table;
  }();
  for (std::size_t i = 0; i < count; ++i) bytes[i] = kReversed[bytes[i]];
}

std::size_t read_at(std::FILE* file, int64_t offset, uint8_t* to, std::size_t bytes) {
  if (bytes == 0 || std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) return 0;
  return std::fread(to, 1, bytes, file);
}

void read_uncompressed(std::FILE* file, uint8_t* buffer, std::size_t buffer_size, const TiffData& tiff) {
  if (!tiff.strip_byte_counts) {
    if (tiff.strip_count > 0 && tiff.strip_offsets[0] >= 0)
      read_at(file, tiff.strip_offsets[0], buffer, buffer_size);
    return;
  }
  std::size_t filled = 0;
  for (int32_t i = 0; i < tiff.strip_count && filled < buffer_size; ++i) {
    const int32_t offset = tiff.strip_offsets[i], bytes = tiff.strip_byte_counts[i];
    if (offset < 0 || bytes < 0) continue;
    // Advancing by the bytes actually read, not by the stated count, lets the next strip follow a
    // short one directly.
    filled += read_at(file, offset, buffer + filled, std::min<std::size_t>(bytes, buffer_size - filled));
  }
}

void read_lzw(std::FILE* file, uint8_t* buffer, std::size_t buffer_size, const TiffData& tiff) {
  if (!tiff.strip_byte_counts) return;
  const std::unique_ptr<LzwState> state(new LzwState);
  const int64_t size = file_size(file);
  std::unique_ptr<uint8_t[]> strip;
  int64_t strip_capacity = 0;
  std::size_t filled = 0;
  for (int32_t i = 0; i < tiff.strip_count && filled < buffer_size; ++i) {
    const int64_t bytes = bytes_in_file(tiff.strip_offsets[i], tiff.strip_byte_counts[i], size);
    if (bytes == 0) continue;
    // The scratch buffer only grows, and smaller strips reuse it.
    if (bytes > strip_capacity) {
      strip.reset();  // the smaller buffer goes before the larger is taken
      strip.reset(new uint8_t[static_cast<std::size_t>(bytes)]);
      strip_capacity = bytes;
    }
    const std::size_t got = read_at(file, tiff.strip_offsets[i], strip.get(), static_cast<std::size_t>(bytes));
    if (tiff.fill_order == kFillLowBitFirst) reverse_bits(strip.get(), got);
    // Each strip is decoded from a fresh table of its own.
    init_lzw_table(*state);
    filled = decode_lzw(*state, strip.get(), got, buffer, filled, buffer_size);
  }
}

}  // namespace

bool is_tiff_compression_read(int64_t compression) {
  return compression == kTiffUncompressed || compression == kTiffUncompressedWords || compression == kTiffLzw;
}

uint64_t tiff_expansion_bound(int64_t compression, uint64_t file_bytes) {
  if (compression == kTiffLzw) return lzw_expansion_bound(file_bytes);
  return is_tiff_compression_read(compression) ? file_bytes : 0;
}

int read_tiff_strips(std::FILE* file, uint8_t* buffer, std::size_t buffer_size, const TiffData& tiff) {
  if (!is_tiff_compression_read(tiff.compression)) return -1;
  if (!tiff.strip_offsets || tiff.strip_count <= 0) return 1;
  if (tiff.compression == kTiffLzw) {
    read_lzw(file, buffer, buffer_size, tiff);
  } else {
    read_uncompressed(file, buffer, buffer_size, tiff);
    if (tiff.fill_order == kFillLowBitFirst) reverse_bits(buffer, buffer_size);
  }
  return 1;
}

}  // namespace qv
