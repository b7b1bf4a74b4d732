#include "importer/stack/stack_volume.h"

#include <limits>
#include <new>
#include <utility>

#include "importer/stack/images/image_kind.h"
#include "importer/stack/images/image_reasons.h"
#include "importer/stack/median_filter.h"
#include "importer/stack/size_search.h"
#include "platform/files/binary_io.h"
#include "platform/threads/ordered_work.h"
#include "platform/threads/work_threads.h"

namespace qv {
namespace {

bool belongs_to_mode(ImageKind kind, bool tiff_mode) {
  return tiff_mode ? kind == ImageKind::kTiff : kind == ImageKind::kBmp || kind == ImageKind::kJpeg;
}

// The bytes of a volume of `count` slices of `layout`; -1 when they
// overflow or outgrow the address space.
int64_t volume_bytes(const SliceLayout& layout, int64_t count) {
  const int64_t plane = checked_byte_count(layout.width, layout.height);
  const int64_t bytes = checked_byte_count(checked_byte_count(plane, count), sizeof(int16_t));
  if (plane < 0 || bytes <= 0 || count > std::numeric_limits<int32_t>::max() ||
      static_cast<uint64_t>(bytes) > std::numeric_limits<std::size_t>::max())
    return -1;
  return bytes;
}

uint16_t* slice_of(const ZeroedMemory& memory, const SliceLayout& layout, int64_t k) {
  return static_cast<uint16_t*>(memory.data()) + k * layout.width * layout.height;
}

// Reads image k into its slice of the volume, filters it in place when the
// median is on, and takes its range while it is at hand.
SliceResult read_slice(const std::string& path, const VolumeOptions& options, uint16_t* out) {
  SliceResult result;
  const ImageKind kind = image_kind_of(path);
  if (!belongs_to_mode(kind, options.tiff_mode)) return result;
  result.read = read_sized_image_slice(path, kind, options.layout, out, result.size.width, result.size.height,
                                       result.is_signed, result.reason);
  if (result.read != ImageRead::kRead) return result;
  const int32_t w = options.layout.width, h = options.layout.height;
  if (options.median) median_filter_3x3(out, w, h, result.is_signed);
  result.range = value_range(reinterpret_cast<const int16_t*>(out), int64_t{w} * h, result.is_signed);
  return result;
}

// The first images holding the lowest and the highest value of `range`.
void name_extremes(const std::vector<SliceResult>& results, ValueRange range, VolumeFailure& failure) {
  failure.range = range;
  for (std::size_t k = results.size(); k-- > 0;) {
    if (results[k].range.min == range.min) failure.lowest_index = static_cast<int>(k);
    if (results[k].range.max == range.max) failure.highest_index = static_cast<int>(k);
  }
}

// Adds `delta` to every voxel, on the work threads.
void shift_volume(StackVolume& volume, uint16_t delta) {
  const int64_t voxels = volume.plane() * volume.nz;
  run_in_chunks(voxels, int64_t{1} << 20,
                [&](int, int64_t begin, int64_t end) { add_to_all(volume.voxels() + begin, end - begin, delta); });
}

}  // namespace

EarlySlices::EarlySlices(const std::vector<std::string>& paths, const VolumeOptions& options)
    : paths_(paths), options_(options) {
  int32_t width = 0, height = 0;
  auto read = ImageRead::kSkipped;
  for (std::size_t k = 0; k < paths.size() && read == ImageRead::kSkipped; ++k) {
    Reason reason;
    read = read_image_size(paths[k], image_kind_of(paths[k]), width, height, reason);
  }
  options_.layout.width = width;
  options_.layout.height = height;
  const int64_t bytes = volume_bytes(options_.layout, static_cast<int64_t>(paths.size()));
  if (read != ImageRead::kRead || width <= 0 || height <= 0 || bytes < 0) return;
  memory_ = ZeroedMemory(static_cast<std::size_t>(bytes));
  results_.resize(paths.size());
  kept_.assign(paths.size(), 0);
}

ImageRead EarlySlices::read_size(int64_t index, int32_t& width, int32_t& height, Reason& reason) {
  const auto k = static_cast<std::size_t>(index);
  const ImageKind kind = image_kind_of(paths_[k]);
  if (!memory_.data() || kind == ImageKind::kJpeg || !belongs_to_mode(kind, options_.tiff_mode))
    return read_image_size(paths_[k], kind, width, height, reason);
  SliceResult& r = results_[k];
  try {
    r = read_slice(paths_[k], options_, slice_of(memory_, options_.layout, index));
  } catch (const std::bad_alloc&) {
    // Memory ran out reading the slice ahead: the volume reads it again,
    // and says so if memory is still short.
    return read_image_size(paths_[k], kind, width, height, reason);
  }
  width = r.size.width;
  height = r.size.height;
  reason = r.reason;
  // An image smaller than the first makes the common size smaller, and then
  // take() lets every slice go.
  kept_[k] = 1;
  return r.read;
}

bool EarlySlices::take(const SliceLayout& layout, ZeroedMemory& memory, std::vector<SliceResult>& results,
                       std::vector<char>& kept) {
  const bool fits = memory_.data() && layout.width == options_.layout.width &&
                    layout.height == options_.layout.height && layout.reverse_rows == options_.layout.reverse_rows;
  if (fits) {
    memory = std::move(memory_);
    results = std::move(results_);
    kept = std::move(kept_);
  }
  memory_ = ZeroedMemory{};
  return fits;
}

VolumeOutcome read_stack_volume(const std::vector<std::string>& paths, const VolumeOptions& options,
                                const std::function<void(int)>& progress, StackVolume& volume,
                                VolumeFailure& failure, EarlySlices* early) {
  volume = StackVolume{};
  const auto count = static_cast<int64_t>(paths.size());
  const int64_t bytes = volume_bytes(options.layout, count);
  if (bytes < 0) return VolumeOutcome::kNoMemory;
  std::vector<SliceResult> results;
  std::vector<char> kept;
  if (!early || !early->take(options.layout, volume.memory, results, kept)) {
    // Zero-filled, so the slices of skipped images stay zero; its pages
    // come as the slices are written.
    volume.memory = ZeroedMemory(static_cast<std::size_t>(bytes));
    results.assign(paths.size(), SliceResult{});
    kept.assign(paths.size(), 0);
  }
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
  std::vector<PassedOverImage> passed_over;
  try {
    run_ordered_work(
        count, options.threads,
        [&](int64_t k) {
          const auto i = static_cast<std::size_t>(k);
          if (kept[i]) return;
          SliceResult& r = results[i];
          r = read_slice(paths[i], options, slice_of(volume.memory, options.layout, k));
          if (r.read == ImageRead::kRead && !options.searched_sizes.empty() && r.size != options.searched_sizes[i]) {
            r.read = ImageRead::kFailed;
            r.reason = {kImageSizeChangedReason, {r.size.width, r.size.height}};
          }
        },
        [&](int64_t k) {
          SliceResult& r = results[static_cast<std::size_t>(k)];
          if (r.read == ImageRead::kFailed) {
            outcome = VolumeOutcome::kImageFailed;
            failure.index = static_cast<int>(k);
            failure.reason = r.reason;
            return false;
          }
          // A skipped image's slice stays zero; a TIFF its reader refused
          // is told of once the project is built.
          if (r.read == ImageRead::kSkipped && !r.reason.empty())
            passed_over.push_back({static_cast<int>(k), r.reason});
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
  const std::optional<LevelShift> shift =
      options.tiff_mode && options.level_shift ? level_shift_for(range) : no_level_shift_for(range);
  if (!shift) {
    volume = StackVolume{};
    name_extremes(results, range, failure);
    return VolumeOutcome::kValuesTooWide;
  }
  if (shift->delta != 0) shift_volume(volume, shift->delta);
  volume.is_signed = shift->is_signed;
  volume.range = shift->range;
  volume.passed_over = std::move(passed_over);
  return VolumeOutcome::kRead;
}

}  // namespace qv
