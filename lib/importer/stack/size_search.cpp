/*
 * Finds the common size of a stack by reading each image's size on worker threads with
 * run_ordered_work. That call's second callback is the in-order step, and it stops the run by
 * returning false. find_stack_size keeps the running minimum width and height and stops at the
 * first failed read. A size read of a JPEG covers only its header, so earlier JPEGs are then
 * decoded by first_image_failing_to_load, and an earlier image that would fail to load whole is
 * reported instead.
 */
#include "importer/stack/size_search.h"

#include <algorithm>
#include <new>

#include "importer/stack/images/image_kind.h"
#include "importer/stack/images/image_reasons.h"
#include "importer/stack/images/slice_images.h"
#include "platform/threads/ordered_work.h"

namespace qv {
namespace {

// The starting minimum. Sizes at or above it never lower it, so they count as none.
constexpr int32_t kNoSize = 1000000;

// One slot per image, written by a worker and read by the in-order step; it stays kSkipped unless
// a read sets it.
struct ImageSize {
  ImageRead read = ImageRead::kSkipped;
  int32_t width = 0, height = 0;
  Reason reason;
};

}  // namespace

int first_image_failing_to_load(const std::vector<std::string>& paths, int64_t end, int threads, Reason& reason) {
  std::vector<ImageSize> loads(static_cast<std::size_t>(end));
  int failed = -1;
  run_ordered_work(
      end, threads,
      [&](int64_t i) {
        ImageSize& s = loads[static_cast<std::size_t>(i)];
        const std::string& path = paths[static_cast<std::size_t>(i)];
        // Only JPEGs are decoded here; every other image keeps kSkipped and cannot fail.
        if (image_kind_of(path) == ImageKind::kJpeg) s.read = check_image_loads(path, ImageKind::kJpeg, s.reason);
      },
      [&](int64_t i) {
        ImageSize& s = loads[static_cast<std::size_t>(i)];
        // Stopping at the first failure in order makes `failed` the lowest failing index.
        if (s.read != ImageRead::kFailed) return true;
        failed = static_cast<int>(i);
        reason = s.reason;
        return false;
      });
  return failed;
}

StackSize find_stack_size(const std::vector<std::string>& paths, int threads,
                          const std::function<void(int)>& progress) {
  return find_stack_size(paths, threads, progress,
                         [&paths](int64_t i, int32_t& width, int32_t& height, Reason& reason) {
                           const std::string& path = paths[static_cast<std::size_t>(i)];
                           return read_image_size(path, image_kind_of(path), width, height, reason);
                         });
}

StackSize find_stack_size(const std::vector<std::string>& paths, int threads, const std::function<void(int)>& progress,
                          const ImageSizeReader& read) {
  StackSize result;
  // An empty list returns failed_index -1 and size 0 without any progress call.
  if (paths.empty()) return result;
  const auto count = static_cast<int64_t>(paths.size());
  // Kept outside the try so that the bad_alloc handler can name the image the search stopped at.
  int64_t reached = 0;  // the image the search has come to
  try {
    int32_t min_width = kNoSize, min_height = kNoSize;
    // Called inside the try, so a bad_alloc thrown by the progress callback is caught too.
    progress(0);
    std::vector<ImageSize> sizes(paths.size());
    run_ordered_work(
        count, threads,
        [&](int64_t i) {
          ImageSize& s = sizes[static_cast<std::size_t>(i)];
          s.read = read(i, s.width, s.height, s.reason);
        },
        [&](int64_t i) {
          reached = i;
          ImageSize& s = sizes[static_cast<std::size_t>(i)];
          if (s.read == ImageRead::kFailed) {
            result.failed_index = static_cast<int>(i);
            result.reason = s.reason;
            return false;
          }
          if (s.read == ImageRead::kRead) {
            min_width = std::min(min_width, s.width);
            min_height = std::min(min_height, s.height);
            // A step is reported only for a read with a size. For example, with count 4, image 2
            // reports 50.
            progress(static_cast<int>(i * 100 / count));
          }
          return true;
        });
    // Index 0 has no earlier image to recheck.
    if (result.failed_index > 0) {
      Reason reason;
      const int earlier = first_image_failing_to_load(paths, result.failed_index, threads, reason);
      // The decoder's failure replaces the size failure only when one is found.
      if (earlier >= 0) {
        result.failed_index = earlier;
        result.reason = reason;
      }
    }
    progress(0);
    if (result.failed_index < 0) {
      result.image_sizes.reserve(sizes.size());
      for (const ImageSize& s : sizes)
        result.image_sizes.push_back(s.read == ImageRead::kRead ? ImageDimensions{s.width, s.height}
                                                                : ImageDimensions{});
    }
    // For example, sizes of 512x400 and 480x512 give 480x400. If no image gave a size, both stay
    // 0.
    if (result.failed_index < 0 && min_width < kNoSize && min_height < kNoSize) {
      result.width = min_width;
      result.height = min_height;
    }
  } catch (const std::bad_alloc&) {
    // Memory ran out in the search itself (its own records, a step of the
    // progress): it fails at the image it had come to, as a read of that
    // image without memory would.
    result = StackSize{};
    // If the in-order step never ran, this is 0.
    result.failed_index = static_cast<int>(reached);
    result.reason = {kImageMemoryReason};
  }
  return result;
}

}  // namespace qv
