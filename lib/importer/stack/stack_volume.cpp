#include "importer/stack/stack_volume.h"

#include <limits>
#include <new>

#include "importer/stack/images/image_kind.h"
#include "importer/stack/median_filter.h"
#include "importer/stack/size_search.h"
#include "platform/files/binary_io.h"
#include "platform/threads/ordered_work.h"
#include "platform/threads/work_threads.h"

namespace qv {
namespace {

struct SliceResult {
  ImageRead read = ImageRead::kSkipped;
  std::string reason;
  ValueRange range;  // of the finished slice, as unsigned 16-bit
};

bool belongs_to_mode(ImageKind kind, bool tiff_mode) {
  return tiff_mode ? kind == ImageKind::kTiff : kind == ImageKind::kBmp || kind == ImageKind::kJpeg;
}

// Reads image k into its slice of the volume, filters it in place when the
// median is on, and takes its range while it is at hand.
SliceResult read_slice(const std::string& path, const VolumeOptions& options, uint16_t* out) {
  SliceResult result;
  const ImageKind kind = image_kind_of(path);
  if (!belongs_to_mode(kind, options.tiff_mode)) return result;
  result.read = read_image_slice(path, kind, options.layout, out, result.reason);
  if (result.read != ImageRead::kRead) return result;
  const int32_t width = options.layout.width, height = options.layout.height;
  if (options.median) median_filter_3x3(out, width, height);
  result.range = value_range(reinterpret_cast<const int16_t*>(out), int64_t{width} * height, 0);
  return result;
}

// Adds `delta` to every voxel, on the work threads.
void shift_volume(StackVolume& volume, uint16_t delta) {
  const int64_t voxels = volume.plane() * volume.nz;
  run_in_chunks(voxels, int64_t{1} << 20,
                [&](int, int64_t begin, int64_t end) { add_to_all(volume.voxels() + begin, end - begin, delta); });
}

}  // namespace

VolumeOutcome read_stack_volume(const std::vector<std::string>& paths, const VolumeOptions& options,
                                const std::function<void(int)>& progress, StackVolume& volume,
                                VolumeFailure& failure) {
  volume = StackVolume{};
  const auto count = static_cast<int64_t>(paths.size());
  const int64_t plane = checked_byte_count(options.layout.width, options.layout.height);
  const int64_t voxels = checked_byte_count(plane, count);
  const int64_t bytes = checked_byte_count(voxels, sizeof(int16_t));
  if (plane < 0 || bytes <= 0 || count > std::numeric_limits<int32_t>::max() ||
      static_cast<uint64_t>(bytes) > std::numeric_limits<std::size_t>::max())
    return VolumeOutcome::kNoMemory;
  // Zero-filled, so the slices of skipped images stay zero; its pages come
  // as the slices are written.
  volume.memory = ZeroedMemory(static_cast<std::size_t>(bytes));
  if (!volume.voxels()) {
    // Images whose headers claim more than their data holds ask for more
    // than there is: the first that fails to load is named, not the memory.
    failure.index = first_image_failing_to_load(paths, count, options.threads, failure.reason);
    return failure.index >= 0 ? VolumeOutcome::kImageFailed : VolumeOutcome::kNoMemory;
  }
  volume.nx = options.layout.width;
  volume.ny = options.layout.height;
  volume.nz = static_cast<int32_t>(count);

  VolumeOutcome outcome = VolumeOutcome::kRead;
  ValueRange range{std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()};
  try {
    std::vector<SliceResult> results(paths.size());
    run_ordered_work(
        count, options.threads,
        [&](int64_t k) {
          auto* out = reinterpret_cast<uint16_t*>(volume.slice(static_cast<int32_t>(k)));
          results[static_cast<std::size_t>(k)] = read_slice(paths[static_cast<std::size_t>(k)], options, out);
        },
        [&](int64_t k) {
          SliceResult& r = results[static_cast<std::size_t>(k)];
          if (r.read == ImageRead::kFailed) {
            outcome = VolumeOutcome::kImageFailed;
            failure = {static_cast<int>(k), r.reason};
            return false;
          }
          // A skipped image's slice stays zero.
          range = merged(range, r.range);
          if (r.read == ImageRead::kRead) progress(static_cast<int>(k * 50 / count));
          return true;
        });
  } catch (const std::bad_alloc&) {
    // Memory ran out in a slice's read, on whichever thread it ran.
    outcome = VolumeOutcome::kNoMemory;
  }
  if (outcome != VolumeOutcome::kRead) {
    volume = StackVolume{};
    return outcome;
  }
  volume.range = range;
  if (options.tiff_mode && options.level_shift) {
    const LevelShift shift = level_shift_for(range);
    if (shift.delta != 0) shift_volume(volume, shift.delta);
    volume.is_signed = shift.is_signed;
    volume.range = shift.range;
  }
  return VolumeOutcome::kRead;
}

}  // namespace qv
