/*
 * Parses a BMP's file header and info header from little-endian bytes, checks each field against
 * the layouts the decoder reads, and fills a BmpLayout for it. read_bmp_layout checks, in order,
 * the signature, header size, planes, bit depth, compression, image size and pixel count, then
 * that the masks and colour table fit before the pixel offset. Only after every check passes is
 * `layout` overwritten, so a refused file leaves it as it was. BmpChannel::of_mask turns each
 * colour mask into the shift, step and drop that BmpChannel::value applies per pixel.
 */
#include "importer/stack/images/bmp_layout.h"

#include <bit>
#include <cstdlib>

#include "importer/stack/images/image_reasons.h"
#include "importer/stack/images/pixel_limit.h"

namespace qv {
namespace {

// The info header's size field sits right after the 14-byte file header.
constexpr std::size_t kFileHeader = 14;
constexpr uint32_t kCoreHeader = 12;
constexpr uint32_t kMasksInHeader = 108;  // headers from this size on hold the bit masks

// The top byte of u32_at is widened before its shift so that bit 31 is not shifted through int.
uint16_t u16_at(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t u32_at(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

bool is_header_size_read(uint32_t size) {
  return size == kCoreHeader || size == 40 || size == 64 || size == kMasksInHeader || size == 124;
}

bool is_bit_depth_read(uint32_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Each compression is tied to the depths it can hold; a value outside the enum's cases falls
// through to false.
bool is_compression_read(uint32_t compression, uint32_t bits) {
  switch (static_cast<BmpCompression>(compression)) {
    case BmpCompression::kNone: return true;
    case BmpCompression::kRle8: return bits == 8;
    case BmpCompression::kRle4: return bits == 4;
    case BmpCompression::kBitFields: return bits == 16 || bits == 32;
  }
  return false;
}

// The fields of the core and the info headers that the decoder uses.
struct InfoHeader {
  uint32_t size = 0;
  int64_t width = 0, height = 0;
  uint32_t planes = 0, bits = 0, compression = 0, colours_used = 0;
};

InfoHeader info_header(const uint8_t* h, uint32_t size) {
  InfoHeader info;
  info.size = size;
  if (size == kCoreHeader) {
    // The core header's sizes are unsigned: its rows are always stored
    // from the bottom.
    info.width = u16_at(h + 4);
    info.height = u16_at(h + 6);
    info.planes = u16_at(h + 8);
    info.bits = u16_at(h + 10);
    return info;
  }
  // Info header sizes are signed 32-bit, so a stored 0xFFFFFFF6 height becomes -10, ten rows
  // stored from the top.
  info.width = static_cast<int32_t>(u32_at(h + 4));
  info.height = static_cast<int32_t>(u32_at(h + 8));
  info.planes = u16_at(h + 12);
  info.bits = u16_at(h + 14);
  info.compression = u32_at(h + 16);
  info.colours_used = u32_at(h + 32);
  return info;
}

bool refuse(Reason& reason, std::string_view key, int64_t first = 0, int64_t second = 0) {
  reason = {key, {first, second}};
  return false;
}

}  // namespace

BmpChannel BmpChannel::of_mask(uint32_t mask) {
  BmpChannel c;
  c.mask = mask;
  // For 0x03E0: shift 5, largest 31, width 5, so step 256 / 32 = 8 and drop 0. For 0x03FF: width
  // 10, step 1, drop 2, so 1023 gives 255. A zero mask gives step 256 and always 0.
  c.shift = mask == 0 ? 0 : static_cast<uint32_t>(std::countr_zero(mask));
  const uint32_t largest = mask >> c.shift;
  const auto width = static_cast<uint32_t>(std::bit_width(largest));
  c.step = width <= 8 ? 256 / (largest + 1) : 1;
  c.drop = width <= 8 ? 0 : width - 8;
  return c;
}

bool read_bmp_layout(const uint8_t* data, std::size_t size, BmpLayout& layout, Reason& reason) {
  if (size < 2 || data[0] != 'B' || data[1] != 'M') return refuse(reason, kNotBmpReason);
  // The four bytes after the file header hold the info header's size, needed before anything else
  // can be read.
  if (size < kFileHeader + 4) return refuse(reason, kBmpHeaderCutReason);
  const uint8_t* h = data + kFileHeader;
  const uint32_t header_size = u32_at(h);
  if (!is_header_size_read(header_size)) return refuse(reason, kBmpHeaderSizeReason, header_size);
  if (size < kFileHeader + header_size) return refuse(reason, kBmpHeaderCutReason);
  const InfoHeader info = info_header(h, header_size);

  if (info.planes != 1) return refuse(reason, kBmpPlanesReason, info.planes);
  if (!is_bit_depth_read(info.bits))
    return refuse(reason, kBmpBitDepthReason, info.bits);
  if (!is_compression_read(info.compression, info.bits))
    return refuse(reason, kBmpCompressionReason, info.compression, info.bits);
  if (info.width <= 0 || info.height == 0)
    return refuse(reason, kBmpImageSizeReason, info.width, info.height);
  // Both factors are int64_t and at most 2^31 each, so the product cannot overflow.
  const int64_t rows = std::abs(info.height);
  if (info.width * rows > kMaxSlicePixels)
    return refuse(reason, kTooManyPixelsReason, kMaxSlicePixels);

  const auto compression = static_cast<BmpCompression>(info.compression);
  const bool masks_follow = compression == BmpCompression::kBitFields && header_size < kMasksInHeader;
  uint32_t colours = 0;
  if (info.bits <= 8) {
    // A colours_used of 0 means the full table for the depth, 256 at 8 bits; the index table holds
    // only 256 entries.
    colours = info.colours_used != 0 ? info.colours_used : 1u << info.bits;
    if (colours > 256) return refuse(reason, kBmpColourTableReason, colours);
  }
  // Core headers store three-byte table entries, later headers four.
  const std::size_t entry_bytes = header_size == kCoreHeader ? 3 : 4;
  // For example a 40-byte header at 8 bits with no colours_used ends at 14 + 40 + 256 * 4 = 1078.
  const std::size_t header_end = kFileHeader + header_size + (masks_follow ? 12 : 0) + colours * entry_bytes;
  if (size < header_end) return refuse(reason, kBmpHeaderCutReason);
  const uint32_t pixels_at = u32_at(data + 10);
  if (pixels_at < header_end)
    return refuse(reason, kBmpPixelsInHeaderReason, pixels_at, static_cast<int64_t>(header_end));

  layout = BmpLayout{};
  layout.width = static_cast<int32_t>(info.width);
  layout.height = static_cast<int32_t>(rows);
  layout.top_down = info.height < 0;
  layout.bits = static_cast<int32_t>(info.bits);
  layout.compression = compression;
  layout.pixels_at = pixels_at;
  // Rows pad to 32 bits: width 3 at 24 bits is 72 bits, (72 + 31) / 32 = 3 words, 12 bytes.
  layout.row_bytes = (info.width * info.bits + 31) / 32 * 4;
  const uint8_t* const after_header = h + header_size;
  if (compression == BmpCompression::kBitFields) {
    // Headers of 108 bytes or more hold the masks at offset 40; smaller ones are followed by 12
    // bytes of masks.
    const uint8_t* masks = masks_follow ? after_header : h + 40;
    for (int c = 0; c < 3; ++c) {
      const uint32_t mask = u32_at(masks + 4 * (2 - c));  // stored red, green, blue
      if (mask == 0xFFFFFFFFu) return refuse(reason, kBmpFullMaskReason);
      layout.channels[c] = BmpChannel::of_mask(mask);
    }
  } else if (info.bits == 16) {
    // Without bit fields, 16-bit pixels are 5-5-5 with blue lowest, and 24- and 32-bit pixels take
    // one byte per channel, blue lowest.
    layout.channels = {BmpChannel::of_mask(0x001F), BmpChannel::of_mask(0x03E0), BmpChannel::of_mask(0x7C00)};
  } else if (info.bits > 16) {
    layout.channels = {BmpChannel::of_mask(0x0000FF), BmpChannel::of_mask(0x00FF00), BmpChannel::of_mask(0xFF0000)};
  }
  // Entries past the table stay black from the zeroed layout.
  for (uint32_t i = 0; i < colours; ++i) {
    const uint8_t* c = after_header + i * entry_bytes;
    layout.colours[i] = {c[0], c[1], c[2]};
  }
  if (info.bits == 1 && colours == 1) layout.colours[1] = {255, 255, 255};
  return true;
}

}  // namespace qv
