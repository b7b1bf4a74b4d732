/*
 * Builds the bytes of a TIFF file by hand from a TiffImage, so that reader tests control byte
 * order, where the directory sits, tag types and strip layout. tiff_layout packs the rows into
 * strips (predictor differences, then LZW when compression is 5) and lists directory entries in
 * ascending tag order, leaving strip offsets and byte counts empty. A test may edit that layout,
 * reaching entries through tiff_entry, before tiff_bytes places every part, fills in the empty
 * offsets and counts, and writes header, directory, values and strips.
 */
#include "importer/tiff_fixture.h"

#include <algorithm>
#include <stdexcept>

#include "importer/lzw_encoder.h"

namespace qv::test {
namespace {

// Entries with one of these tags and no values get one value per strip from tiff_bytes.
constexpr uint16_t kStripOffsets = 273, kStripByteCounts = 279;

// Every type other than kShort takes 4 bytes.
int item_size(uint16_t type) { return type == kShort ? 2 : 4; }

// Writes the low `size` bytes of v: 0x1234 with size 2 gives 12 34 in big-endian order and 34 12
// in little-endian order.
void put(std::string& out, uint32_t v, int size, bool big_endian) {
  for (int b = 0; b < size; ++b) {
    const int shift = 8 * (big_endian ? size - 1 - b : b);
    out.push_back(static_cast<char>((v >> shift) & 0xFF));
  }
}

// One stored row: predictor differences, then the samples packed by width.
std::string pack_row(const TiffImage& image, std::size_t first_sample) {
  const std::size_t spp = image.bits.size();
  const std::size_t n = static_cast<std::size_t>(image.width) * spp;
  const int bits = image.bits[0];
  std::vector<uint32_t> row(image.samples.begin() + static_cast<std::ptrdiff_t>(first_sample),
                            image.samples.begin() + static_cast<std::ptrdiff_t>(first_sample + n));
  // Works from the end backwards, so each difference uses the previous sample of the same channel
  // before it was changed; the first pixel stays as stored. The mask wraps below zero: with 8
  // bits, 5 - 10 gives 251.
  if (image.predictor == 2 && (bits == 8 || bits == 16)) {
    const uint32_t mask = (1u << bits) - 1;
    for (std::size_t i = n; i-- > spp;) row[i] = (row[i] - row[i - spp]) & mask;
  }
  std::string out;
  // Samples narrower than a byte are packed from the high bits down, and a short last byte is
  // padded with zeros: three 4-bit samples a, b, c give bytes ab and c0. Wider samples take bits /
  // 8 bytes each, in the file's byte order.
  if (bits == 1 || bits == 4) {
    const int per_byte = 8 / bits;
    for (std::size_t i = 0; i < n; i += per_byte) {
      uint32_t byte = 0;
      for (int k = 0; k < per_byte; ++k) {
        const uint32_t s = i + k < n ? row[i + k] : 0;
        byte |= s << (8 - bits * (k + 1));
      }
      out.push_back(static_cast<char>(byte));
    }
  } else {
    for (uint32_t s : row) put(out, s, bits / 8, image.big_endian);
  }
  return out;
}

std::vector<std::string> strips_of(const TiffImage& image) {
  // Zero or fewer rows per strip means one strip for the whole image; the last strip may be
  // shorter, so a height of 5 at 2 rows per strip gives strips of 2, 2 and 1 rows.
  const int32_t rows = image.rows_per_strip > 0 ? image.rows_per_strip : image.height;
  const std::size_t row_samples = static_cast<std::size_t>(image.width) * image.bits.size();
  std::vector<std::string> strips;
  for (int32_t y0 = 0; y0 < image.height; y0 += rows) {
    std::string strip;
    for (int32_t y = y0; y < std::min(image.height, y0 + rows); ++y)
      strip += pack_row(image, static_cast<std::size_t>(y) * row_samples);
    strips.push_back(image.compression == 5 ? lzw_encode(strip) : strip);
  }
  return strips;
}

// A given count replaces the number of values in the directory, though outside_bytes still sizes
// by the values. An entry is inline when count times item size is at most 4: two shorts are
// inline, three are not.
uint32_t written_count(const TiffEntry& e) { return e.count.value_or(static_cast<uint32_t>(e.values.size())); }
bool is_inline(const TiffEntry& e) { return uint64_t{written_count(e)} * item_size(e.type) <= 4; }
std::size_t outside_bytes(const TiffEntry& e) { return is_inline(e) ? 0 : e.values.size() * item_size(e.type); }

}  // namespace

TiffLayout tiff_layout(const TiffImage& image) {
  // Throws when the samples do not fill width x height x samples per pixel.
  if (image.samples.size() != static_cast<std::size_t>(image.width) * image.height * image.bits.size())
    throw std::invalid_argument("sample count does not match the image");
  TiffLayout layout;
  layout.big_endian = image.big_endian;
  layout.directory_first = image.directory_first;
  layout.strips = strips_of(image);
  const uint16_t size_type = image.long_tags ? kLong : kShort;
  auto u = [](int32_t v) { return static_cast<uint32_t>(v); };
  auto& e = layout.entries;
  e.push_back({256, size_type, {u(image.width)}, {}});
  e.push_back({257, size_type, {u(image.height)}, {}});
  e.push_back({258, kShort, std::vector<uint32_t>(image.bits.begin(), image.bits.end()), {}});
  e.push_back({259, kShort, {u(image.compression)}, {}});
  e.push_back({262, kShort, {u(image.photometric)}, {}});
  e.push_back({kStripOffsets, size_type, {}, {}});
  if (image.orientation != 0) e.push_back({274, kShort, {u(image.orientation)}, {}});
  e.push_back({277, kShort, {static_cast<uint32_t>(image.bits.size())}, {}});
  e.push_back({278, size_type, {u(image.rows_per_strip > 0 ? image.rows_per_strip : image.height)}, {}});
  e.push_back({kStripByteCounts, size_type, {}, {}});
  e.push_back({284, kShort, {1}, {}});
  if (image.predictor != 0) e.push_back({317, kShort, {u(image.predictor)}, {}});
  if (!image.colour_map.empty())
    e.push_back({320, kShort, std::vector<uint32_t>(image.colour_map.begin(), image.colour_map.end()), {}});
  if (image.bits.size() == 4) e.push_back({338, kShort, {2}, {}});  // unassociated alpha
  if (image.sample_format != 1)
    e.push_back({339, kShort, std::vector<uint32_t>(image.bits.size(), u(image.sample_format)), {}});
  return layout;
}

std::string tiff_bytes(const TiffLayout& given) {
  TiffLayout layout = given;
  // The directory is a 2-byte entry count, 12 bytes per entry and a 4-byte next-directory offset.
  const std::size_t directory_bytes = 2 + 12 * layout.entries.size() + 4;
  std::size_t strip_bytes = 0;
  for (const auto& s : layout.strips) strip_bytes += s.size();

  // Sizes first, so that every place is known before a byte is written.
  std::vector<TiffEntry*> strip_places, strip_sizes;
  std::size_t value_bytes = 0;
  for (auto& e : layout.entries) {
    if (e.values.empty() && e.tag == kStripOffsets) strip_places.push_back(&e);
    if (e.values.empty() && e.tag == kStripByteCounts) strip_sizes.push_back(&e);
    // Only empty entries are filled, so offsets or counts a test sets itself are kept; they are
    // resized before outside_bytes so that their size is counted.
    if (e.values.empty() && (e.tag == kStripOffsets || e.tag == kStripByteCounts)) e.values.resize(layout.strips.size());
    value_bytes += outside_bytes(e);
  }
  // With the directory first, the order is header, directory, values, strips; otherwise it is
  // header, strips, values, directory.
  const std::size_t directory_at = layout.directory_first ? 8 : 8 + strip_bytes + value_bytes;
  const std::size_t values_at = layout.directory_first ? 8 + directory_bytes : 8 + strip_bytes;
  const std::size_t strips_at = layout.directory_first ? values_at + value_bytes : 8;

  std::size_t place = strips_at;
  for (std::size_t i = 0; i < layout.strips.size(); ++i) {
    for (TiffEntry* e : strip_places) e->values[i] = static_cast<uint32_t>(place);
    for (TiffEntry* e : strip_sizes) e->values[i] = static_cast<uint32_t>(layout.strips[i].size());
    place += layout.strips[i].size();
  }

  const bool be = layout.big_endian;
  std::string directory, values;
  put(directory, static_cast<uint32_t>(layout.entries.size()), 2, be);
  for (const auto& e : layout.entries) {
    const int size = item_size(e.type);
    put(directory, e.tag, 2, be);
    put(directory, e.type, 2, be);
    put(directory, written_count(e), 4, be);
    if (is_inline(e)) {
      std::string field;
      // Inline values go left-aligned in the 4-byte field with zero padding, and only as many as
      // fit are written.
      for (std::size_t k = 0; k < e.values.size() && field.size() + size <= 4; ++k) put(field, e.values[k], size, be);
      field.resize(4, '\0');
      directory += field;
    } else {
      // Values that do not fit inline are appended in entry order, and the entry holds their
      // offset in the file.
      put(directory, static_cast<uint32_t>(values_at + values.size()), 4, be);
      for (uint32_t v : e.values) put(values, v, size, be);
    }
  }
  put(directory, 0, 4, be);  // no further directory

  std::string out = be ? "MM" : "II";
  put(out, 42, 2, be);
  put(out, static_cast<uint32_t>(directory_at), 4, be);
  std::string strips;
  for (const auto& s : layout.strips) strips += s;
  out += layout.directory_first ? directory + values + strips : strips + values + directory;
  return out;
}

// Returns the first entry with the tag, so the test can change it in place; throws when there is
// none.
TiffEntry& tiff_entry(TiffLayout& layout, uint16_t tag) {
  for (auto& e : layout.entries)
    if (e.tag == tag) return e;
  throw std::invalid_argument("no such tag in the layout");
}

}  // namespace qv::test
