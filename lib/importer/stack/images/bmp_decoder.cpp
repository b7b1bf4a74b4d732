#include "importer/stack/images/bmp_decoder.h"

#include <algorithm>
#include <vector>

#include "importer/stack/images/bmp_layout.h"
#include "importer/stack/images/bmp_rle.h"
#include "importer/stack/images/file_bytes.h"
#include "importer/stack/images/image_reasons.h"

namespace qv {
namespace {

constexpr int32_t kChannels = 3;

// Turns stored rows into rows of blue, green, red and hands them to the
// sink from the top, whichever way the file stores them.
class RowWriter {
 public:
  RowWriter(const BmpLayout& layout, RowSink& sink) : layout_(layout), sink_(sink) {}

  bool begin(Reason& reason) {
    if (!sink_.begin(layout_.width, layout_.height, kChannels) ||
        !resize_bytes(colours_, int64_t{layout_.width} * kChannels)) {
      reason = {kImageMemoryReason};
      return false;
    }
    return true;
  }

  // Row `stored` (0 the first in the file) of colour indices, one a byte.
  void index_row(int32_t stored, const uint8_t* indices) {
    uint8_t* out = colours_.data();
    for (int32_t x = 0; x < layout_.width; ++x, out += kChannels) put(out, layout_.colours[indices[x]]);
    hand_on(stored, colours_.data());
  }

  // Row `stored` as the file holds it, uncompressed.
  void stored_row(int32_t stored, const uint8_t* in) {
    if (layout_.bits == 24) return hand_on(stored, in);  // blue, green, red already
    uint8_t* out = colours_.data();
    for (int32_t x = 0; x < layout_.width; ++x, out += kChannels) {
      if (layout_.bits <= 8) put(out, layout_.colours[packed_index(in, x)]);
      else put(out, direct_colour(in, x));
    }
    hand_on(stored, colours_.data());
  }

 private:
  static void put(uint8_t* out, const BmpColour& c) {
    out[0] = c[0];
    out[1] = c[1];
    out[2] = c[2];
  }

  // Pixel x of a row of 1, 4 or 8 bits a pixel, the high bits first.
  uint8_t packed_index(const uint8_t* in, int32_t x) const {
    switch (layout_.bits) {
      case 1: return in[x >> 3] >> (7 - (x & 7)) & 1;
      case 4: return (x & 1) == 0 ? in[x >> 1] >> 4 : in[x >> 1] & 0x0F;
      default: return in[x];
    }
  }

  // Pixel x of a row of 16, 24 or 32 bits a pixel, a little-endian number
  // that the channels' masks take apart.
  BmpColour direct_colour(const uint8_t* in, int32_t x) const {
    const int32_t bytes = layout_.bits / 8;
    const uint8_t* p = in + static_cast<std::size_t>(x) * bytes;
    uint32_t pixel = 0;
    for (int32_t b = 0; b < bytes; ++b) pixel |= uint32_t{p[b]} << (8 * b);
    return {layout_.channels[0].value(pixel), layout_.channels[1].value(pixel), layout_.channels[2].value(pixel)};
  }

  void hand_on(int32_t stored, const uint8_t* row) {
    sink_.row(layout_.top_down ? stored : layout_.height - 1 - stored, row);
  }

  const BmpLayout& layout_;
  RowSink& sink_;
  std::vector<uint8_t> colours_;
};

bool is_run_length(const BmpLayout& layout) {
  return layout.compression == BmpCompression::kRle8 || layout.compression == BmpCompression::kRle4;
}

}  // namespace

bool decode_bmp_bytes(const uint8_t* data, std::size_t size, RowSink& sink, Reason& reason) {
  BmpLayout layout;
  if (!read_bmp_layout(data, size, layout, reason)) return false;
  const uint8_t* pixels = data + std::min(layout.pixels_at, size);
  const auto available = static_cast<std::size_t>(data + size - pixels);
  RowWriter writer(layout, sink);
  if (is_run_length(layout)) {
    return writer.begin(reason) &&
           decode_bmp_rle(
               pixels, available, layout.width, layout.height, layout.bits,
               [&](int32_t stored, const uint8_t* indices) { writer.index_row(stored, indices); }, reason);
  }
  // At most kMaxSlicePixels pixels: the rows' bytes cannot overflow.
  const auto row_bytes = static_cast<std::size_t>(layout.row_bytes);
  if (row_bytes * static_cast<std::size_t>(layout.height) > available) {
    reason = {kBmpRowsCutReason};
    return false;
  }
  if (!writer.begin(reason)) return false;
  for (int32_t stored = 0; stored < layout.height; ++stored) writer.stored_row(stored, pixels + stored * row_bytes);
  return true;
}

bool decode_bmp_file(const std::string& path, RowSink& sink, Reason& reason) {
  std::vector<uint8_t> bytes;
  return read_file_bytes(path, bytes, reason) && decode_bmp_bytes(bytes.data(), bytes.size(), sink, reason);
}

}  // namespace qv
