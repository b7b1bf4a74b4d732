// The common size of a stack: the smallest width and the smallest height
// over all its images, each image read as far as the build would read it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "importer/stack/images/slice_images.h"

namespace qv {

struct StackSize {
  int32_t width = 0;   // 0 when no image gave a size
  int32_t height = 0;
  // A BMP or JPEG image that did not load ends the search: the first such
  // image in list order, as a search that loads each image whole would find
  // it, and its decoder's reason; so does any image whose read ran out of
  // memory, with a reason that says so, and memory running out in the search
  // itself, at the image it had come to. -1 when every image was read or
  // skipped.
  int failed_index = -1;
  Reason reason;
  // Each image's size as the search found it, in list order, when no image
  // failed.
  std::vector<ImageDimensions> image_sizes;
};

// Searches the images of `paths` on up to `threads` threads. `progress`
// gets 0 first, then i * 100 / count (integer division, i from 0) after
// each image i that gave a size, in list order, and 0 at the end; a TIFF
// that its reader refuses gives no size and no step. Nothing happens for
// an empty list. Sizes of 1,000,000 pixels or more count as none.
StackSize find_stack_size(const std::vector<std::string>& paths, int threads,
                          const std::function<void(int)>& progress);

// Reads image `index` of a search as read_image_size does: kRead with its
// width and height, kSkipped for no size, kFailed with the reason.
using ImageSizeReader =
    std::function<ImageRead(int64_t index, int32_t& width, int32_t& height, Reason& reason)>;

// The same search with each image read by `read`, which may keep more of an
// image on the way (a build keeps the slices of its volume).
StackSize find_stack_size(const std::vector<std::string>& paths, int threads, const std::function<void(int)>& progress,
                          const ImageSizeReader& read);

// The first of images 0 .. end - 1 of `paths` that would fail to load whole,
// with its decoder's reason; -1 when none would. For images that passed the
// size search: it loads every image whole but a JPEG, whose header alone it
// reads, so only the JPEGs are decoded here (on up to `threads` threads).
// A JPEG whose data fails after its header would have stopped a search
// that loads every image whole.
int first_image_failing_to_load(const std::vector<std::string>& paths, int64_t end, int threads,
                                Reason& reason);

}  // namespace qv
