/*
 * Reads a TIFF slice image through read_tiff_file, capped at the slice pixel limit, and turns its
 * result into an ImageRead. SliceTiff holds the read and frees its record when it is destroyed.
 * Both readers use the data only after tiff_read_outcome gives kRead.
 */
#include "importer/stack/images/tiff_slice.h"

#include <algorithm>
#include <cerrno>

#include "importer/stack/images/image_reasons.h"
#include "importer/stack/images/pixel_limit.h"
#include "platform/last_error.h"

namespace qv {

SliceTiff::SliceTiff(const std::string& path)
    : result(read_tiff_file(path, data, refusal, kMaxSlicePixels)),
      out_of_memory(result != 1 && last_error_number() == ENOMEM) {}

SliceTiff::~SliceTiff() { free_tiff_data(data); }

ImageRead tiff_read_outcome(const SliceTiff& tiff, Reason& reason) {
  if (tiff.result == 1) return ImageRead::kRead;
  // A refused file is a zero slice; memory that ran out is no refusal.
  if (tiff.out_of_memory) {
    reason = {kImageMemoryReason};
    return ImageRead::kFailed;
  }
  // A result of 0 means a file that cannot be opened; any other result but 1 passes on the
  // reader's own refusal.
  reason = tiff.result == 0 ? Reason{kFileOpenReason} : tiff.refusal;
  return ImageRead::kSkipped;
}

ImageRead read_tiff_size(const std::string& path, int32_t& width, int32_t& height, Reason& reason) {
  SliceTiff tiff(path);
  const ImageRead outcome = tiff_read_outcome(tiff, reason);
  if (outcome != ImageRead::kRead) return outcome;
  width = static_cast<int32_t>(tiff.data.width);
  height = static_cast<int32_t>(tiff.data.height);
  return outcome;
}

ImageRead read_tiff_slice(const std::string& path, const SliceLayout& layout, uint16_t* slice, int32_t& width,
                          int32_t& height, int32_t& is_signed, Reason& reason) {
  SliceTiff tiff(path);
  const ImageRead outcome = tiff_read_outcome(tiff, reason);
  if (outcome != ImageRead::kRead) return outcome;
  width = static_cast<int32_t>(tiff.data.width);
  height = static_cast<int32_t>(tiff.data.height);
  is_signed = tiff.data.sample_format == kTiffSignedSamples ? 1 : 0;
  const int32_t rows = std::min(layout.height, height);
  const int32_t columns = std::min(layout.width, width);
  for (int32_t y = 0; y < layout.height; ++y) {
    uint16_t* out = slice + int64_t{layout.width} * (layout.reverse_rows ? layout.height - 1 - y : y);
    int32_t copied = 0;
    if (y < rows) {
      // Image rows lie width values apart, whatever layout.width is. For example, with a layout
      // 512 wide and an image 300 wide, each row copies 300 values and zeroes the other 212.
      const int16_t* in = tiff.data.values + int64_t{y} * width;
      copied = columns;
      // The cast keeps each value's bits, and is_signed tells how to read them.
      std::transform(in, in + copied, out, [](int16_t v) { return static_cast<uint16_t>(v); });
    }
    std::fill(out + copied, out + layout.width, uint16_t{0});
  }
  return outcome;
}

}  // namespace qv
