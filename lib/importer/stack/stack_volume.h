// The volume of a build: every slice image read into one 16-bit volume, with
// the median filter, the grey-level shift and the value range.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "importer/stack/grey_levels.h"
#include "importer/stack/images/slice_images.h"
#include "platform/memory/zeroed_memory.h"

namespace qv {

// An image its reader refused (a TIFF), and why: its slice stays zero.
struct PassedOverImage {
  int index;  // in the list
  Reason reason;
};

// nx x ny x nz voxels, x fastest, then y, then z.
struct StackVolume {
  int32_t nx = 0, ny = 0, nz = 0;
  ZeroedMemory memory;
  int32_t is_signed = 0;  // 1 when the values read as signed: negative ones, or shifted into that range
  ValueRange range;       // read by is_signed
  std::vector<PassedOverImage> passed_over;  // in list order

  int16_t* voxels() const { return static_cast<int16_t*>(memory.data()); }
  int64_t plane() const { return int64_t{nx} * ny; }
};

// What a volume is read with.
struct VolumeOptions {
  SliceLayout layout;         // W, H and the row order
  bool tiff_mode = false;     // 16-bit TIFF values, else 8-bit grey of BMP and JPEG
  bool median = false;        // the 3x3 median filter on each slice
  bool level_shift = false;   // the grey-level shift, in TIFF mode only
  int threads = 1;
  // Each image's size as the size search found it (StackSize), one for
  // each image, which a read of the image after the search must find
  // again; none: not checked.
  std::span<const ImageDimensions> searched_sizes;
};

enum class VolumeOutcome { kRead, kNoMemory, kImageFailed, kValuesTooWide };

// What reading one image into its slice gave.
struct SliceResult {
  ImageRead read = ImageRead::kSkipped;
  Reason reason;
  ImageDimensions size;   // the image's own, when read
  int32_t is_signed = 0;  // how the slice's values read: 1 for a TIFF of signed samples
  ValueRange range;       // of the finished slice, read by is_signed
};

// Slices read during the size search. The search reads a BMP or TIFF image
// whole for its size; read straight into the volume, it need not be read
// again. The common size is known only when the search ends, so the slices
// are laid out for the size of the first image that gives one: the common
// size, unless a smaller image follows, and then they are dropped and the
// volume is read as it would have been.
class EarlySlices {
 public:
  // Reads images of `paths` in list order up to the first that gives a
  // size and makes a volume of that size, its pages to come as slices are
  // written; keeps nothing when no image gives a size or there is no memory
  // for it. options.layout gives the row order only.
  EarlySlices(const std::vector<std::string>& paths, const VolumeOptions& options);

  // The size search's reader (an ImageSizeReader): a BMP or TIFF image of
  // the mode is read into its slice, filtered and its range taken; any
  // other image as read_image_size reads it. Indices may be read side by
  // side, each once.
  ImageRead read_size(int64_t index, int32_t& width, int32_t& height, Reason& reason);

  // The volume's memory and the slices kept, when they are laid out as
  // `layout`; false otherwise (the memory is then let go).
  bool take(const SliceLayout& layout, ZeroedMemory& memory, std::vector<SliceResult>& results,
            std::vector<char>& kept);

 private:
  const std::vector<std::string>& paths_;
  VolumeOptions options_;
  ZeroedMemory memory_;
  std::vector<SliceResult> results_;
  std::vector<char> kept_;  // 1 where an image was read into its slice (results_ says how it went)
};

struct VolumeFailure {
  int index = -1;  // the first image in list order that did not load
  Reason reason;
  // Values too wide: the first images holding the lowest and the highest.
  int lowest_index = -1, highest_index = -1;
  ValueRange range;
};

// Reads slice k of `volume` from image k of `paths` for every k, on up to
// options.threads threads, each slice filtered and its value range taken as
// it is read. An image that is skipped (a TIFF its reader refuses, or one
// of the other kind than the mode) leaves its slice zero; the TIFFs are
// listed in volume.passed_over with their reader's reasons. `progress` gets
// k * 50 / N after each image k that was read, in list order. Then, in TIFF
// mode, the level shift; without it, the volume is signed when a value is
// negative (a TIFF of signed samples). The volume's memory grows with the
// slices written.
// kNoMemory when the volume's size overflows or it cannot be had (unless an
// image would fail to load: a header may claim more than its data holds),
// or memory runs out in the filter of a slice; kImageFailed (with
// `failure`) when a BMP or JPEG image does not load, the first in list
// order, an image read after the size search is not of the size the search
// found for it (kImageSizeChangedReason: it was replaced meanwhile, and
// would leave part of its slice zero or cut off what the search never saw),
// or the read of an image runs out of memory (its reason says so:
// image_failure_text shows the memory message for it); kValuesTooWide (with
// the images holding the lowest and the highest value in `failure`) when
// TIFFs of signed and unsigned samples hold values that one 16-bit volume
// cannot keep in their order: below 0 and above 32767 unshifted, more than
// 65535 apart shifted. The slices that `early` (made with the same options)
// read for this layout are taken as they are, not read again.
VolumeOutcome read_stack_volume(const std::vector<std::string>& paths, const VolumeOptions& options,
                                const std::function<void(int)>& progress, StackVolume& volume,
                                VolumeFailure& failure, EarlySlices* early = nullptr);

}  // namespace qv
