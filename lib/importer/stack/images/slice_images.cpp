/*
 * Sends a slice image, by its kind, to the BMP, JPEG or TIFF reader for three jobs: its size,
 * whether it loads, and its values in a 16-bit slice. The BMP and JPEG decoders push rows into a
 * RowSink: SizeOnly keeps only the size, and GreySliceSink fills the slice. TIFF goes through
 * tiff_slice.h and brings its own outcome. Each entry point runs inside guarded, which turns
 * std::bad_alloc into a memory failure.
 */
#include "importer/stack/images/slice_images.h"

#include <new>

#include "importer/stack/images/bmp_decoder.h"
#include "importer/stack/images/grey_slice.h"
#include "importer/stack/images/image_reasons.h"
#include "importer/stack/images/jpeg_decoder.h"
#include "importer/stack/images/tiff_slice.h"

namespace qv {
namespace {

// Takes the size of an image and passes its rows over.
class SizeOnly : public RowSink {
 public:
  // Accepts every image, so the decoder goes on through all its rows.
  bool begin(int32_t width, int32_t height, int32_t) override {
    width_ = width;
    height_ = height;
    return true;
  }
  void row(int32_t, const uint8_t*) override {}

  int32_t width_ = 0, height_ = 0;
};

ImageRead outcome(bool loaded) { return loaded ? ImageRead::kRead : ImageRead::kFailed; }

// Runs `read`. Memory that runs out where no decoder looks for it (in the
// text of a file's error) fails the image as the decoders' own shortage
// does, and never leaves a read as an exception.
template <typename Read>
ImageRead guarded(Reason& reason, Read&& read) {
  try {
    return read();
  } catch (const std::bad_alloc&) {
    reason = {kImageMemoryReason};
    return ImageRead::kFailed;
  }
}

}  // namespace

ImageRead read_image_size(const std::string& path, ImageKind kind, int32_t& width, int32_t& height,
                          Reason& reason) {
  return guarded(reason, [&] {
    switch (kind) {
      case ImageKind::kBmp: {
        SizeOnly size;
        // The BMP is decoded whole with its rows dropped, so that a size given here comes from an
        // image that loads.
        if (!decode_bmp_file(path, size, reason)) return ImageRead::kFailed;
        width = size.width_;
        height = size.height_;
        return ImageRead::kRead;
      }
      case ImageKind::kJpeg:
        return outcome(probe_jpeg_size(path, width, height, reason));
      case ImageKind::kTiff:
        return read_tiff_size(path, width, height, reason);
      case ImageKind::kOther:
        break;
    }
    return ImageRead::kSkipped;
  });
}

ImageRead check_image_loads(const std::string& path, ImageKind kind, Reason& reason) {
  return guarded(reason, [&] {
    SizeOnly discard;
    switch (kind) {
      case ImageKind::kBmp:
        return outcome(decode_bmp_file(path, discard, reason));
      case ImageKind::kJpeg:
        return outcome(decode_jpeg_file(path, discard, reason));
      case ImageKind::kTiff:
      case ImageKind::kOther:
        break;
    }
    return ImageRead::kSkipped;
  });
}

ImageRead read_image_slice(const std::string& path, ImageKind kind, const SliceLayout& layout, uint16_t* slice,
                           Reason& reason) {
  int32_t width = 0, height = 0, is_signed = 0;
  // The size and the signedness are dropped here.
  return read_sized_image_slice(path, kind, layout, slice, width, height, is_signed, reason);
}

ImageRead read_sized_image_slice(const std::string& path, ImageKind kind, const SliceLayout& layout, uint16_t* slice,
                                 int32_t& width, int32_t& height, int32_t& is_signed, Reason& reason) {
  // Set before the read, so that every BMP or JPEG, and any read that fails or is skipped, leaves
  // 0.
  is_signed = 0;
  return guarded(reason, [&] {
    GreySliceSink grey(slice, layout.width, layout.height, layout.reverse_rows);
    bool loaded = false;
    switch (kind) {
      case ImageKind::kBmp:
        loaded = decode_bmp_file(path, grey, reason);
        break;
      case ImageKind::kJpeg:
        loaded = decode_jpeg_file(path, grey, reason);
        break;
      case ImageKind::kTiff:
        // The grey sink is unused here: tiff_slice writes the slice itself from its 16-bit values.
        return read_tiff_slice(path, layout, slice, width, height, is_signed, reason);
      case ImageKind::kOther:
        return ImageRead::kSkipped;
    }
    // A failed read skips finish, so the rows it did not decode keep whatever the slice held.
    if (!loaded) return ImageRead::kFailed;
    // Zeroes the rows the image never reached. For example, a layout 100 high and an image 80 high
    // leave rows 80 to 99 for finish, or rows 19 down to 0 when rows are reversed.
    grey.finish();
    width = grey.image_width();
    height = grey.image_height();
    return ImageRead::kRead;
  });
}

}  // namespace qv
