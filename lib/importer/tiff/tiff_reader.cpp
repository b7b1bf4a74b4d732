#include "importer/tiff/tiff_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "importer/tiff/tiff_directory.h"
#include "importer/tiff/tiff_pixels.h"
#include "importer/tiff/tiff_reasons.h"
#include "importer/tiff/tiff_strips.h"
#include "importer/tiff/tiff_values.h"
#include "platform/files/files.h"
#include "platform/last_error.h"

namespace qv {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

inline constexpr int64_t kPredictorHorizontal = 2;
inline constexpr int64_t kOrientationBottomLeft = 4;
inline constexpr int64_t kSeparatePlanes = 2;
inline constexpr int64_t kNotRead = -1;

enum Photometric : int64_t { kWhiteIsZero = 0, kBlackIsZero = 1, kRgb = 2, kPalette = 3 };

// Refuses the file for `key` with its numbers; last_error keeps the key,
// without an error number.
int refuse(Reason& reason, std::string_view key, int64_t first = 0, int64_t second = 0) {
  reason = {key, {first, second}};
  set_last_error(std::string(key));
  return -1;
}

// The raw layout of the image, or none for a kind the reader does not take.
// Grey and palette images count the bits of tag 258 only when it has one
// value; RGB takes 8 bits a sample. Signed samples are taken in 8- and
// 16-bit grey images only: elsewhere they would be read as unsigned.
std::optional<TiffPixelKind> pixel_kind(const TiffData& tiff) {
  const uint32_t bits = tiff.samples_per_pixel == 1 ? tiff.bits_per_sample[0] : 0;
  if (tiff.sample_format == kTiffSignedSamples) {
    if (tiff.photometric != kWhiteIsZero && tiff.photometric != kBlackIsZero) return std::nullopt;
    if (bits == 8) return TiffPixelKind::kSignedGrey8;
    if (bits == 16) return TiffPixelKind::kSignedGrey16;
    return std::nullopt;
  }
  switch (tiff.photometric) {
    case kWhiteIsZero:
    case kBlackIsZero:
      if (bits == 1) return TiffPixelKind::kGrey1;
      if (bits == 8) return TiffPixelKind::kGrey8;
      if (bits == 16) return TiffPixelKind::kGrey16;
      return std::nullopt;
    case kRgb:
      if (tiff.samples_per_pixel != 3 && tiff.samples_per_pixel != 4) return std::nullopt;
      for (int i = 0; i < tiff.samples_per_pixel; ++i)
        if (tiff.bits_per_sample[i] != 8) return std::nullopt;
      return tiff.samples_per_pixel == 3 ? TiffPixelKind::kRgb3 : TiffPixelKind::kRgb4;
    case kPalette:
      if (bits == 4) return TiffPixelKind::kPalette4;
      if (bits == 8) return TiffPixelKind::kPalette8;
      if (bits == 16) return TiffPixelKind::kPalette16;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// 16-bit grey samples are the values themselves: their strips are read
// straight into the values, which saves a buffer and a pass.
bool reads_into_values(TiffPixelKind kind) {
  return kind == TiffPixelKind::kGrey16 || kind == TiffPixelKind::kSignedGrey16;
}

int sample_bits(TiffPixelKind kind) {
  switch (kind) {
    case TiffPixelKind::kGrey16:
    case TiffPixelKind::kSignedGrey16:
    case TiffPixelKind::kPalette16: return 16;
    case TiffPixelKind::kGrey1: return 1;
    case TiffPixelKind::kPalette4: return 4;
    default: return 8;
  }
}

void to_host_order16(uint8_t* raw, std::size_t bytes) {
  for (std::size_t i = 0; i + 1 < bytes; i += 2) std::swap(raw[i], raw[i + 1]);
}

// The colour table of a palette image: its colour map holds 3 x 2^bits
// SHORT values, red, green, then blue, and each entry takes their high
// bytes. A map of another field type, 0 included, cannot be read and is
// refused whatever the samples. 16-bit samples are 5-5-5 colours of their
// own: their map goes unread. An 8-bit image without a map, or with one
// whose count is no multiple of 3 and so cannot be three colours, shows the
// grey ramp (libtiff reads it as grey). Any other count is refused: three
// parts of another length would split the colours at the wrong places. A
// 4-bit image has no grey reading: without its map it is refused too.
int colour_table(std::FILE* file, int64_t file_bytes, const TiffData& tiff, int bits, uint32_t table[256],
                 Reason& reason) {
  if (tiff.has_colormap && tiff.colormap_type != kTiffShort)
    return refuse(reason, kTiffColourMapTypeReason, tiff.colormap_type);
  if (bits == 16) return 1;
  // The count as the file gives it: one of 2^31 or more is held negative.
  const uint32_t count = static_cast<uint32_t>(tiff.colormap_count);
  if (bits == 8 && (!tiff.has_colormap || count % 3 != 0)) {
    for (uint32_t i = 0; i < 256; ++i) table[i] = i * 0x01010101u;
    return 1;
  }
  if (!tiff.has_colormap) return refuse(reason, kTiffNoColourMapReason);
  const uint32_t entries = 1u << bits;
  if (count != 3 * entries) return refuse(reason, kTiffColourMapCountReason, count, 3 * entries);
  // A map the file's size leaves no room for, or one it turns out not to
  // hold when read, is cut short alike.
  if (tiff.colormap_offset < 0 || tiff.colormap_offset + int64_t{2} * count > file_bytes)
    return refuse(reason, kTiffColourMapCutReason);
  uint16_t map[3 * 256];
  if (read_tiff_value(file, map, kTiffShort, count, tiff.colormap_offset, tiff.byte_order) != 1)
    return refuse(reason, kTiffColourMapCutReason);
  const uint16_t* red = map;
  const uint16_t* green = map + entries;
  const uint16_t* blue = map + 2 * entries;
  for (uint32_t i = 0; i < entries; ++i)
    table[i] = uint32_t{red[i]} >> 8 << 8 | uint32_t{green[i]} >> 8 << 16 | uint32_t{blue[i]} >> 8 << 24;
  return 1;
}

void reverse_rows(int32_t* pixels, int32_t width, int32_t height) {
  const std::size_t w = static_cast<std::size_t>(width);
  for (int32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(pixels + top * w, pixels + (top + 1) * w, pixels + bottom * w);
}

// A sample format the conversions take: unsigned (or undefined, read as
// unsigned) and signed whole numbers. Floating-point and complex samples
// would be taken for whole numbers they are not.
int check_sample_format(int64_t format, Reason& reason) {
  switch (format) {
    case kTiffUnsignedSamples:
    case kTiffSignedSamples:
    case kTiffUndefinedSamples: return 1;
    case kTiffFloatSamples: return refuse(reason, kTiffFloatSamplesReason);
    default: return refuse(reason, kTiffSampleFormatReason, format);
  }
}

// The bits of the first of a pixel's samples (as far as the record keeps
// them) that differs from the first sample; none when they agree.
std::optional<uint32_t> other_bits(const TiffData& tiff) {
  const int64_t kept = std::min<int64_t>(tiff.samples_per_pixel, std::size(tiff.bits_per_sample));
  for (int64_t i = 1; i < kept; ++i)
    if (tiff.bits_per_sample[i] != tiff.bits_per_sample[0]) return tiff.bits_per_sample[i];
  return std::nullopt;
}

// Why pixel_kind found no kind for the image.
int refuse_layout(const TiffData& tiff, Reason& reason) {
  if (tiff.sample_format == kTiffSignedSamples) return refuse(reason, kTiffSignedSamplesReason);
  if (tiff.photometric < kWhiteIsZero || tiff.photometric > kPalette)
    return refuse(reason, kTiffPhotometricReason, tiff.photometric);
  if (const std::optional<uint32_t> other = other_bits(tiff))
    return refuse(reason, kTiffMixedBitsReason, tiff.bits_per_sample[0], *other);
  return refuse(reason, kTiffSamplesReason, tiff.samples_per_pixel, tiff.bits_per_sample[0]);
}

int read_image(std::FILE* file, int64_t file_bytes, int64_t max_pixels, TiffData& tiff, Reason& reason) {
  if (read_tiff_directory(file, file_bytes, tiff, reason) != 1) return -1;
  if (!tiff.strip_offsets || tiff.width < 1 || tiff.height < 1 || tiff.photometric == kNotRead)
    return refuse(reason, kTiffIncompleteReason);
  // Samples the conversions below would take for something they are not:
  // the planes of a pixel's samples one after another, or numbers of
  // another kind.
  if (tiff.planar_configuration == kSeparatePlanes && tiff.samples_per_pixel > 1)
    return refuse(reason, kTiffPlanesReason);
  if (check_sample_format(tiff.sample_format, reason) != 1) return -1;
  // Sides within the limit keep their product within 64 bits.
  const int64_t most_pixels = std::min<int64_t>(max_pixels, std::numeric_limits<int32_t>::max());
  if (tiff.width > most_pixels || tiff.height > most_pixels || tiff.width * tiff.height > most_pixels)
    return refuse(reason, kTiffTooManyPixelsReason, most_pixels);
  const auto width = static_cast<int32_t>(tiff.width), height = static_cast<int32_t>(tiff.height);
  const int64_t pixels = tiff.width * tiff.height;
  tiff.pixel_count = static_cast<int32_t>(pixels);
  const std::optional<TiffPixelKind> kind = pixel_kind(tiff);
  if (!kind) return refuse_layout(tiff, reason);
  if (tiff.compression == kNotRead) return refuse(reason, kTiffNoCompressionReason);
  if (!is_tiff_compression_read(tiff.compression)) return refuse(reason, kTiffCompressionReason, tiff.compression);

  // The image must not ask for more than its file can give: a small file
  // never makes the reader allocate much.
  const int64_t raw_bytes = tiff_row_bytes(*kind, width) * height;
  if (static_cast<uint64_t>(raw_bytes) > tiff_expansion_bound(tiff.compression, static_cast<uint64_t>(file_bytes)))
    return refuse(reason, kTiffLargerThanFileReason);
  uint32_t table[256] = {};
  if (tiff.photometric == kPalette && colour_table(file, file_bytes, tiff, sample_bits(*kind), table, reason) != 1)
    return -1;

  tiff.display_values = new int32_t[static_cast<std::size_t>(pixels)]();
  tiff.values = new int16_t[static_cast<std::size_t>(pixels)]();
  std::unique_ptr<uint8_t[]> own_raw;
  if (!reads_into_values(*kind)) own_raw.reset(new uint8_t[static_cast<std::size_t>(raw_bytes)]());
  uint8_t* const raw = own_raw ? own_raw.get() : reinterpret_cast<uint8_t*>(tiff.values);
  if (read_tiff_strips(file, raw, static_cast<std::size_t>(raw_bytes), tiff) != 1)
    return refuse(reason, kTiffCompressionReason, tiff.compression);

  const int bits = sample_bits(*kind);
  if (bits == 16 && tiff.byte_order == 1) to_host_order16(raw, static_cast<std::size_t>(raw_bytes));
  if (tiff.predictor == kPredictorHorizontal) {
    const int32_t samples = tiff.photometric == kRgb ? static_cast<int32_t>(tiff.samples_per_pixel) : 1;
    undo_tiff_predictor(raw, width, height, samples, bits);
  }
  convert_tiff_pixels(*kind, raw, table, width, height, tiff.display_values, tiff.values);
  if (tiff.orientation == kOrientationBottomLeft) reverse_rows(tiff.display_values, width, height);
  return 1;
}

int open_and_read(const std::string& path, int64_t max_pixels, TiffData& tiff, Reason& reason) {
  if (path.size() <= 1) return refuse(reason, kTiffPathReason);
  const std::optional<FileStatus> status = file_status(path);
  const FilePtr file(status && status->is_regular ? std::fopen(path.c_str(), "rb") : nullptr);
  if (!file) {
    set_last_error_from_errno("cannot open " + path);
    return 0;
  }
  return read_image(file.get(), status->size, max_pixels, tiff, reason);
}

}  // namespace

int read_tiff_file(const std::string& path, TiffData& tiff, Reason& reason, int64_t max_pixels) {
  init_tiff_data(tiff);
  reason = {};
  int result = -1;
  try {
    result = open_and_read(path, max_pixels, tiff, reason);
  } catch (const std::bad_alloc&) {
    // The one place memory running out is caught: the caller learns it
    // apart from a refusal of the file by its error number.
    reason = {};
    set_last_error("out of memory", ENOMEM);
  }
  if (result != 1) free_tiff_data(tiff);
  return result;
}

int read_tiff_file(const std::string& path, TiffData& tiff) {
  Reason reason;
  return read_tiff_file(path, tiff, reason);
}

}  // namespace qv
