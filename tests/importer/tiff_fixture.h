// A small TIFF writer for the reader's tests: an image described by its
// samples becomes the bytes of a file in either byte order, uncompressed or
// LZW (with or without horizontal differencing), in one or more strips, with
// SHORT or LONG tags. Tests that need a malformed file edit the entries or
// the strips of the layout before it is written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv::test {

inline constexpr uint16_t kShort = 3;
inline constexpr uint16_t kLong = 4;

struct TiffEntry {
  uint16_t tag;
  uint16_t type;  // kShort, kLong or any number (then values are 4-byte items)
  std::vector<uint32_t> values;
  std::optional<uint32_t> count;  // the count written, when not values.size()
};

// A file before it is written: tags 273 and 279 with no values take the
// strips' places and sizes.
struct TiffLayout {
  bool big_endian = false;
  bool directory_first = false;  // else the directory follows the strips
  std::vector<std::string> strips;
  std::vector<TiffEntry> entries;  // in ascending tag order
};

struct TiffImage {
  int32_t width = 0, height = 0;
  int32_t photometric = 1;
  std::vector<uint16_t> bits = {8};  // one per sample of a pixel
  std::vector<uint32_t> samples;     // width x height x bits.size(), row-major
  int32_t compression = 1;           // 5 is LZW; any other number stores as is
  int32_t predictor = 0;             // 0 writes no tag
  int32_t rows_per_strip = 0;        // 0 for one strip
  bool big_endian = false;
  bool long_tags = false;            // LONG sizes and strip tags, else SHORT
  int32_t orientation = 0;           // 0 writes no tag
  int32_t sample_format = 1;         // 1 writes no tag
  std::vector<uint16_t> colour_map;  // tag 320 when not empty
  bool directory_first = false;
};

TiffLayout tiff_layout(const TiffImage& image);
std::string tiff_bytes(const TiffLayout& layout);
inline std::string tiff_bytes(const TiffImage& image) { return tiff_bytes(tiff_layout(image)); }

// The entry of `tag` in the layout (it must be there).
TiffEntry& tiff_entry(TiffLayout& layout, uint16_t tag);

}  // namespace qv::test
