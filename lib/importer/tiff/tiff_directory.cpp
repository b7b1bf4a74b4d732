#include "importer/tiff/tiff_directory.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <string>

#include "importer/tiff/tiff_reasons.h"
#include "importer/tiff/tiff_values.h"
#include "platform/last_error.h"

namespace qv {
namespace {

enum TiffTag : uint16_t {
  kWidth = 256,
  kHeight = 257,
  kBitsPerSample = 258,
  kCompression = 259,
  kPhotometric = 262,
  kFillOrder = 266,
  kStripOffsets = 273,
  kOrientation = 274,
  kSamplesPerPixel = 277,
  kStripByteCounts = 279,
  kPlanarConfiguration = 284,
  kPredictor = 317,
  kColorMap = 320,
  kSampleFormat = 339,
};

struct DirectoryEntry {
  uint16_t tag = 0;
  uint16_t type = 0;
  int32_t count = 0;
  uint8_t field[4] = {};  // the value field as stored
};

// An item of `size` bytes (1, 2 or 4) stored in `order`, as a number.
uint32_t stored_item(const uint8_t* p, int size, int32_t order) {
  uint32_t v = 0;
  for (int b = 0; b < size; ++b) v |= uint32_t{p[b]} << (8 * (order == 0 ? b : size - 1 - b));
  return v;
}

// Item i of host-order items of `size` bytes (2 or 4), widened to 32 bits.
uint32_t host_item(const uint8_t* items, int size, int64_t i) {
  const uint8_t* p = items + i * size;
  if (size == 2) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
  }
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Every tag the reader takes holds whole numbers, which TIFF 6.0 stores as
// SHORT or LONG (a LONG where it names SHORT alone is read as well: its
// values are as plain). Values of any other type would be taken for what
// they are not: offsets of a type that is never read would all be 0, and
// the strips would be the file's header.
bool holds_numbers(const DirectoryEntry& e) { return e.type == kTiffShort || e.type == kTiffLong; }

bool refuse(Reason& reason, std::string_view key, int64_t first = 0, int64_t second = 0) {
  reason = {key, {first, second}};
  set_last_error(std::string(key));
  return false;
}

bool unreadable(Reason& reason) { return refuse(reason, kTiffDirectoryReason); }

class DirectoryReader {
 public:
  DirectoryReader(std::FILE* file, int64_t file_bytes, int32_t order, Reason& reason)
      : file_(file), file_bytes_(file_bytes), order_(order), reason_(reason) {}

  bool entry(DirectoryEntry& e) {
    uint32_t count = 0;
    const bool ok = read_swapped(order_, &e.tag, 2, 1, file_) == 1 && read_swapped(order_, &e.type, 2, 1, file_) == 1 &&
                    read_swapped(order_, &count, 4, 1, file_) == 1 && std::fread(e.field, 1, 4, file_) == 4;
    e.count = static_cast<int32_t>(count);
    return ok;
  }

  int32_t field_as_offset(const DirectoryEntry& e) const {
    return static_cast<int32_t>(stored_item(e.field, 4, order_));
  }

  // True when the entry's values can be sized: a count that is not
  // negative, and values that lie in the value field or inside the file.
  bool values_fit(const DirectoryEntry& e) const {
    if (e.count < 0) return false;
    const int64_t bytes = int64_t{e.count} * tiff_type_size(e.type);
    if (bytes <= 4) return true;
    const int64_t offset = field_as_offset(e);
    return offset >= 0 && offset + bytes <= file_bytes_;
  }

  // The entry's type and count, checked before its values are read.
  bool checked(const DirectoryEntry& e) const {
    if (!holds_numbers(e)) return refuse(reason_, kTiffTagTypeReason, e.tag, e.type);
    return values_fit(e) || unreadable(reason_);
  }

  // Reads the first `wanted` values of the entry (fewer when it has fewer)
  // into `out`, widened to 32 bits. Returns the values read, or -1 for a
  // type that holds no numbers, values that do not fit or a short read
  // (with the reason). Throws std::bad_alloc when memory runs out.
  int64_t values(const DirectoryEntry& e, int64_t wanted, uint32_t* out) {
    if (!checked(e)) return -1;
    const int size = tiff_type_size(e.type);
    const int64_t n = std::min<int64_t>(e.count, wanted);
    if (n == 0) return 0;
    if (int64_t{e.count} * size <= 4) {
      for (int64_t i = 0; i < n; ++i) out[i] = stored_item(e.field + i * size, size, order_);
      return n;
    }
    const std::unique_ptr<uint8_t[]> items(new uint8_t[static_cast<std::size_t>(n * size)]);
    if (read_tiff_value(file_, items.get(), e.type, n, field_as_offset(e), order_) != 1) {
      unreadable(reason_);
      return -1;
    }
    for (int64_t i = 0; i < n; ++i) out[i] = host_item(items.get(), size, i);
    return n;
  }

  // A single-valued tag: the field takes the first value, when there is one.
  bool single(const DirectoryEntry& e, int64_t& field) {
    uint32_t v = 0;
    const int64_t n = values(e, 1, &v);
    if (n == 1) field = v;
    return n >= 0;
  }

  // Tag 273 or 279: a new zeroed array of the entry's count, replacing one
  // an earlier entry of the same tag made.
  bool strip_array(const DirectoryEntry& e, int32_t*& array) {
    delete[] array;
    array = nullptr;
    if (!checked(e)) return false;
    if (e.count == 0) return true;
    array = new int32_t[static_cast<std::size_t>(e.count)]();
    return values(e, e.count, reinterpret_cast<uint32_t*>(array)) >= 0;
  }

  // Tag 339 has a value for each sample: the first that is not unsigned
  // integer counts.
  bool sample_format(const DirectoryEntry& e, int64_t& field) {
    uint32_t formats[7] = {};
    const int64_t n = values(e, 7, formats);
    for (int64_t i = 0; i < n; ++i)
      if (formats[i] != 1) {
        field = formats[i];
        break;
      }
    return n >= 0;
  }

  // Tag 258: its first values, and how many it has.
  bool bits_per_sample(const DirectoryEntry& e, TiffData& tiff, int64_t& count) {
    uint32_t bits[7] = {};
    if (values(e, 7, bits) < 0) return false;
    std::copy(std::begin(bits), std::end(bits), tiff.bits_per_sample);
    count = e.count;
    return true;
  }

 private:
  std::FILE* file_;
  int64_t file_bytes_;
  int32_t order_;
  Reason& reason_;
};

int32_t saturated_sum(const int32_t* values, int32_t count) {
  int64_t sum = 0;
  for (int32_t i = 0; i < count; ++i) sum += static_cast<uint32_t>(values[i]);
  return static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
}

// The samples a pixel and the bits of each. Tag 277 gives the samples (one
// without it and without tag 258, as TIFF 6.0 has it); a file without tag
// 277 has as many as tag 258 has values. A single value of tag 258 stands
// for every sample, as libtiff reads it; otherwise the tag must give the
// bits of each sample, and those beyond them go unread.
bool settle_samples(TiffData& tiff, int64_t bits_count, int64_t samples, Reason& reason) {
  tiff.samples_per_pixel = samples >= 0 ? samples : std::max<int64_t>(bits_count, 1);
  if (bits_count == 1) {
    const int64_t kept = std::clamp<int64_t>(tiff.samples_per_pixel, 1, std::size(tiff.bits_per_sample));
    std::fill(tiff.bits_per_sample + 1, tiff.bits_per_sample + kept, tiff.bits_per_sample[0]);
    return true;
  }
  if (bits_count == 0 || bits_count < tiff.samples_per_pixel)
    return refuse(reason, kTiffBitsCountReason, bits_count, tiff.samples_per_pixel);
  return true;
}

bool read_entries(std::FILE* file, int64_t file_bytes, TiffData& tiff, Reason& reason) {
  char mark[2];
  if (std::fread(mark, 1, 2, file) != 2) return refuse(reason, kNotTiffReason);
  if (mark[0] == 'I' && mark[1] == 'I') tiff.byte_order = 0;
  else if (mark[0] == 'M' && mark[1] == 'M') tiff.byte_order = 1;
  else return refuse(reason, kNotTiffReason);
  uint16_t version;
  uint32_t first_directory;
  if (read_swapped(tiff.byte_order, &version, 2, 1, file) != 1 ||
      read_swapped(tiff.byte_order, &first_directory, 4, 1, file) != 1)
    return unreadable(reason);
  // An offset of 2^31 or more is past the end of any file the reader takes.
  if (first_directory > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) ||
      std::fseek(file, static_cast<long>(first_directory), SEEK_SET) != 0)
    return unreadable(reason);
  uint16_t entries;
  if (read_swapped(tiff.byte_order, &entries, 2, 1, file) != 1) return unreadable(reason);

  DirectoryReader reader(file, file_bytes, tiff.byte_order, reason);
  int32_t offset_count = -1, byte_count_count = -1;
  int64_t bits_count = 0, samples = -1;
  for (uint16_t k = 0; k < entries; ++k) {
    DirectoryEntry e;
    if (!reader.entry(e)) return unreadable(reason);
    bool ok = true;
    switch (e.tag) {
      case kWidth: ok = reader.single(e, tiff.width); break;
      case kHeight: ok = reader.single(e, tiff.height); break;
      case kCompression: ok = reader.single(e, tiff.compression); break;
      case kPhotometric: ok = reader.single(e, tiff.photometric); break;
      case kOrientation: ok = reader.single(e, tiff.orientation); break;
      case kPredictor: ok = reader.single(e, tiff.predictor); break;
      case kFillOrder: ok = reader.single(e, tiff.fill_order); break;
      case kPlanarConfiguration: ok = reader.single(e, tiff.planar_configuration); break;
      case kSampleFormat: ok = reader.sample_format(e, tiff.sample_format); break;
      case kBitsPerSample: ok = reader.bits_per_sample(e, tiff, bits_count); break;
      case kSamplesPerPixel: ok = reader.single(e, samples); break;
      case kStripOffsets:
        ok = reader.strip_array(e, tiff.strip_offsets);
        offset_count = e.count;
        break;
      case kStripByteCounts:
        ok = reader.strip_array(e, tiff.strip_byte_counts);
        byte_count_count = e.count;
        if (ok) tiff.total_strip_bytes = saturated_sum(tiff.strip_byte_counts, e.count);
        break;
      case kColorMap:
        tiff.has_colormap = true;
        tiff.colormap_type = e.type;
        tiff.colormap_count = e.count;
        tiff.colormap_offset = reader.field_as_offset(e);
        break;
      default: break;
    }
    if (!ok) return false;
  }
  // The strips are those both arrays describe.
  if (offset_count < 0) tiff.strip_count = std::max(byte_count_count, 0);
  else if (byte_count_count < 0) tiff.strip_count = offset_count;
  else tiff.strip_count = std::min(offset_count, byte_count_count);
  return settle_samples(tiff, bits_count, samples, reason);
}

}  // namespace

void init_tiff_data(TiffData& tiff) {
  tiff = TiffData{};
  tiff.photometric = -1;
  tiff.orientation = 1;
  tiff.width = -1;
  tiff.height = -1;
  tiff.compression = -1;
  tiff.fill_order = 1;
  tiff.planar_configuration = 1;
  tiff.sample_format = 1;
}

int read_tiff_directory(std::FILE* file, int64_t file_bytes, TiffData& tiff, Reason& reason) {
  if (read_entries(file, file_bytes, tiff, reason)) return 1;
  delete[] tiff.strip_offsets;
  delete[] tiff.strip_byte_counts;
  tiff.strip_offsets = nullptr;
  tiff.strip_byte_counts = nullptr;
  return -1;
}

}  // namespace qv
