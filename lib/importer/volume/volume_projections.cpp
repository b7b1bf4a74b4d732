#include "importer/volume/volume_projections.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "importer/volume/byte_window.h"
#include "importer/volume/row_folds.h"
#include "importer/volume/volume_box.h"
#include "importer/volume/voxel_value.h"
#include "platform/threads/work_threads.h"

namespace qv {
namespace {

inline constexpr int16_t kLowest16 = std::numeric_limits<int16_t>::min();

// Xor-ed into 16-bit voxels so that signed comparison gives their order.
int16_t order_flip(int is_signed) { return is_signed != 0 ? int16_t{0} : kLowest16; }

// A run of positions along an axis as absolute coordinates; empty when
// to < from.
struct Run {
  int32_t from, to;
};

// Positions first..last counted from the box's start; false when first lies
// outside the box or last past it.
bool run_in_box(const VolumeBox& box, int axis, int first, int last, Run& run) {
  if (first < 0 || first >= box.extent(axis) || last >= box.extent(axis)) return false;
  run = {box.lo[axis] + first, box.lo[axis] + std::max(last, first - 1)};
  return true;
}

// 16-bit voxels compared in the order `flip` gives them (row_folds.h).
struct FlippedFold {
  int16_t flip;
  int16_t maximum(int16_t m, const int16_t* row, std::size_t n) const { return row_maximum_i16(m, row, n, flip); }
  void into(int16_t* out, const int16_t* row, std::size_t n) const { fold_row_i16(out, row, n, flip); }
};

// Voxels of V read as T by `read` and compared as T.
template <typename T, typename V, typename Read>
struct ReadFold {
  Read read;
  T maximum(T m, const V* row, std::size_t n) const {
    for (std::size_t i = 0; i < n; ++i) m = std::max(m, read(row[i]));
    return m;
  }
  void into(T* out, const V* row, std::size_t n) const {
    for (std::size_t i = 0; i < n; ++i) out[i] = std::max(out[i], read(row[i]));
  }
};

// Folds every voxel of the box whose coordinate on `axis` lies in `run` into
// its pixel of `image` (a plane of the box across `axis`) by the maximum,
// walking the volume row by row in storage order.
template <typename T, typename V, typename Fold>
void fold_box(const VolumeSizeData& size, const V* volume, const VolumeBox& box, int axis, Run run, T* image,
              const Fold& fold) {
  int32_t from[3] = {box.lo[0], box.lo[1], box.lo[2]}, to[3] = {box.hi[0], box.hi[1], box.hi[2]};
  from[axis] = run.from;
  to[axis] = run.to;
  if (to[axis] < from[axis]) return;
  const std::size_t width = static_cast<std::size_t>(plane_size(box, axis).width);
  const std::size_t row_length = static_cast<std::size_t>(to[0] - from[0] + 1);
  for (int32_t z = from[2]; z <= to[2]; ++z) {
    for (int32_t y = from[1]; y <= to[1]; ++y) {
      const V* row = volume + voxel_index(size, from[0], y, z);
      const std::size_t u = static_cast<std::size_t>(y - box.lo[1]), v = static_cast<std::size_t>(z - box.lo[2]);
      if (axis == 0) image[u + width * v] = fold.maximum(image[u + width * v], row, row_length);
      else fold.into(image + width * (axis == 1 ? v : u), row, row_length);
    }
  }
}

std::size_t pixel_count(const ImageSizeData& size) {
  return static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height);
}

// Sets the size of the plane of the box across `axis` and allocates it
// filled with `start`; false when the memory is not there (image null).
template <typename T>
bool new_plane(const VolumeBox& box, int axis, T start, ImageSizeData& out_size, T*& out_image) {
  out_size = plane_size(box, axis);
  out_image = new (std::nothrow) T[pixel_count(out_size)];
  if (out_image) std::fill(out_image, out_image + pixel_count(out_size), start);
  return out_image != nullptr;
}

// The checks every member makes before it allocates: -1 with size 0 x 0 and
// no image when the volume, axis, box or positions do not fit.
template <typename T>
bool fits(const VolumeSizeData& size, const void* volume, const VolumeBox& box, int axis, int first, int last,
          Run& run, ImageSizeData& out_size, T*& out_image) {
  out_size = {0, 0};
  out_image = nullptr;
  return volume && box_fits_volume(size, box, axis) && run_in_box(box, axis, first, last, run);
}

// The maximum over a run of a 16-bit volume in the order `flip` gives.
int project16(const VolumeSizeData& size, const int16_t* volume, int16_t flip, const VolumeBox& box, int axis,
              int first, int last, ImageSizeData& out_size, int16_t*& out_image) {
  Run run{};
  if (!fits(size, volume, box, axis, first, last, run, out_size, out_image)) return -1;
  if (!new_plane(box, axis, kLowest16, out_size, out_image)) return -1;
  fold_box(size, volume, box, axis, run, out_image, FlippedFold{flip});
  if (flip != 0) flip_i16(out_image, pixel_count(out_size), flip);
  return 1;
}

// The maximum of read(voxel) over a run, each pixel starting at `start`.
template <typename T, typename V, typename Read>
int project_read(const VolumeSizeData& size, const V* volume, const VolumeBox& box, int axis, int first, int last,
                 T start, ImageSizeData& out_size, T*& out_image, Read read) {
  Run run{};
  if (!fits(size, volume, box, axis, first, last, run, out_size, out_image)) return -1;
  if (!new_plane(box, axis, start, out_size, out_image)) return -1;
  fold_box(size, volume, box, axis, run, out_image, ReadFold<T, V, Read>{read});
  return 1;
}

// Folds slices z_first..z_last of the box into the projections along x and
// y (rows of their own for each slice) and into `along_z`, in one walk of
// the volume in storage order.
void fold_slab(const VolumeSizeData& size, const int16_t* volume, const VolumeBox& box, int32_t z_first,
               int32_t z_last, int16_t flip, const ImageSizeData sizes[3], int16_t* along_x, int16_t* along_y,
               int16_t* along_z) {
  const std::size_t width_x = static_cast<std::size_t>(sizes[0].width);
  const std::size_t width_y = static_cast<std::size_t>(sizes[1].width);
  const std::size_t width_z = static_cast<std::size_t>(sizes[2].width);
  const std::size_t row_length = static_cast<std::size_t>(box.extent(0));
  for (int32_t z = z_first; z <= z_last; ++z) {
    const std::size_t v = static_cast<std::size_t>(z - box.lo[2]);
    for (int32_t y = box.lo[1]; y <= box.hi[1]; ++y) {
      const std::size_t u = static_cast<std::size_t>(y - box.lo[1]);
      const int16_t* row = volume + voxel_index(size, box.lo[0], y, z);
      along_x[u + width_x * v] =
          fold_row_twice_i16(kLowest16, row, row_length, flip, along_y + width_y * v, along_z + width_z * u);
    }
  }
}

// A band of fewer voxels is not worth a thread's start.
constexpr int64_t kVoxelsPerBand = int64_t{1} << 20;

// Folds the whole box into the three projections. A large box is cut into
// bands of slices walked side by side on the work threads, so that the walk
// runs at the memory's speed rather than one core's: the bands' rows of the
// projections along x and y are their own, and each band after the first
// folds into a projection along z of its own that is merged at the end. The
// maximum does not depend on the order it is taken in, so the images are the
// ones a single walk gives. Where the bands' memory cannot be had, even
// half-way, this thread walks the whole box: the maximum taken again over
// voxels folded already stays what it was.
void fold_slab_bands(const VolumeSizeData& size, const int16_t* volume, const VolumeBox& box, int16_t flip,
                     const ImageSizeData sizes[3], int16_t* const images[3]) {
  const auto fold_whole_box = [&] {
    fold_slab(size, volume, box, box.lo[2], box.hi[2], flip, sizes, images[0], images[1], images[2]);
  };
  const int64_t slice_voxels = std::max<int64_t>(int64_t{box.extent(0)} * box.extent(1), 1);
  const int bands = chunk_count(box.extent(2), std::max<int64_t>(kVoxelsPerBand / slice_voxels, 1));
  const std::size_t plane_z = pixel_count(sizes[2]);
  try {
    std::vector<std::unique_ptr<int16_t[]>> own_planes(bands);  // band 0 folds into images[2]
    for (int b = 1; b < bands; ++b) {
      own_planes[b] = std::make_unique_for_overwrite<int16_t[]>(plane_z);
      std::fill(own_planes[b].get(), own_planes[b].get() + plane_z, kLowest16);
    }
    run_chunks(box.extent(2), bands, [&](int band, int64_t begin, int64_t end) {
      fold_slab(size, volume, box, box.lo[2] + static_cast<int32_t>(begin),
                box.lo[2] + static_cast<int32_t>(end) - 1, flip, sizes, images[0], images[1],
                band == 0 ? images[2] : own_planes[band].get());
    });
    for (int b = 1; b < bands; ++b)
      for (std::size_t i = 0; i < plane_z; ++i) images[2][i] = std::max(images[2][i], own_planes[b][i]);
  } catch (const std::bad_alloc&) {
    fold_whole_box();
  }
}

}  // namespace

int KTvols_slice_volume2img(VolumeSizeData size, const int16_t* volume, int is_signed, const int32_t x_range[2],
                            const int32_t y_range[2], const int32_t z_range[2], int axis, int first, int last,
                            ImageSizeData& out_size, int16_t*& out_image) {
  // The plane at first, then every later plane: the maximum over first..last.
  return project16(size, volume, order_flip(is_signed), VolumeBox::of(x_range, y_range, z_range), axis, first,
                   std::max(first, last), out_size, out_image);
}

int project_volume_to_u8(VolumeSizeData size, const int16_t* volume, int is_signed, const int32_t x_range[2],
                         const int32_t y_range[2], const int32_t z_range[2], const int32_t window[2], int axis,
                         int first, int last, ImageSizeData& out_size, uint8_t*& out_image) {
  const ByteWindow map(window);
  return project_read(size, volume, VolumeBox::of(x_range, y_range, z_range), axis, first, std::max(first, last),
                      uint8_t{0}, out_size, out_image, [&](int16_t v) { return map(voxel_value(v, is_signed)); });
}

int project_volume_u8(VolumeSizeData size, const uint8_t* volume, int axis, int first, int last,
                      ImageSizeData& out_size, uint8_t*& out_image) {
  // Signed bytes from a zero start: 0 is the floor, not -128. The image is
  // folded as signed bytes in place.
  int8_t* image = nullptr;
  const int result = project_read(size, volume, VolumeBox::whole(size), axis, first, last, int8_t{0}, out_size,
                                  image, [](uint8_t v) { return static_cast<int8_t>(v); });
  out_image = reinterpret_cast<uint8_t*>(image);
  return result;
}

int project_volume_all_axes(VolumeSizeData size, const int16_t* volume, int is_signed, const int32_t x_range[2],
                            const int32_t y_range[2], const int32_t z_range[2], ImageSizeData out_sizes[3],
                            int16_t* out_images[3]) {
  const VolumeBox box = VolumeBox::of(x_range, y_range, z_range);
  Run run{};
  bool ok = true;
  for (int a = 0; a < 3; ++a) ok = fits(size, volume, box, a, 0, box.extent(a) - 1, run, out_sizes[a], out_images[a]) && ok;
  for (int a = 0; a < 3 && ok; ++a) ok = new_plane(box, a, kLowest16, out_sizes[a], out_images[a]);
  if (!ok) {
    for (int a = 0; a < 3; ++a) {
      delete[] out_images[a];
      out_images[a] = nullptr;
    }
    return -1;
  }
  const int16_t flip = order_flip(is_signed);
  fold_slab_bands(size, volume, box, flip, out_sizes, out_images);
  if (flip != 0)
    for (int a = 0; a < 3; ++a) flip_i16(out_images[a], pixel_count(out_sizes[a]), flip);
  return 1;
}

}  // namespace qv
