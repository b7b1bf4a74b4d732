/*
 * Builds the list of sub-window shapes for the type and turns each into pixel offsets for the
 * plane's width once. Then, for each pixel at least `type` from every edge, it gathers each
 * sub-window's samples, keeps the one with the smallest value range and writes its mean. The
 * border equals the type because the farthest offset in any shape of type t lies t pixels from the
 * centre.
 */
#include "kernel/image/filters/edge_preserving_filter.h"

#include <array>
#include <initializer_list>

#include "kernel/image/filters/filter_window.h"
#include "kernel/numeric/statistics.h"

namespace qv {
namespace {

struct Offset {
  int dx, dy;
};

// A sub-window as offsets in its listed order (the mean sums in it).
struct Shape {
  Offset at[10];
  int count = 0;
};

Shape shape(std::initializer_list<Offset> offsets) {
  Shape s;
  for (const Offset& o : offsets) s.at[s.count++] = o;
  return s;
}

// The shape mapped point by point: mirrored in x and/or y, or transposed.
Shape mapped(const Shape& s, bool mirror_x, bool mirror_y, bool transpose = false) {
  Shape m;
  for (int k = 0; k < s.count; ++k) {
    // The shape is transposed before it is mirrored. The left window's (-2, 0) becomes (0, -2) on
    // top, and with mirror_y it becomes (0, 2) at the bottom.
    Offset o = transpose ? Offset{s.at[k].dy, s.at[k].dx} : s.at[k];
    if (mirror_x) o.dx = -o.dx;
    if (mirror_y) o.dy = -o.dy;
    m.at[m.count++] = o;
  }
  return m;
}

struct Windows {
  Shape shape[9];
  int count = 0;
  void add(const Shape& s) { shape[count++] = s; }
};

Windows windows_of_type(int type) {
  Windows w;
  if (type == 1) {
    const Shape left = shape({{0, 0}, {-1, -1}, {-1, 0}, {-1, 1}});
    const Shape top = shape({{0, 0}, {-1, -1}, {0, -1}, {1, -1}});
    const Shape corner = shape({{0, -1}, {0, 0}, {-1, -1}, {-1, 0}});
    for (const Shape& s : {left, mapped(left, true, false), top, mapped(top, false, true), corner,
                           mapped(corner, true, false), mapped(corner, true, true), mapped(corner, false, true)})
      w.add(s);
    return w;
  }
  Shape square;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) square.at[square.count++] = {dx, dy};
  Shape left = shape({{0, 0}, {-1, -1}, {-1, 0}, {-1, 1}, {-2, -1}, {-2, 0}, {-2, 1}});
  Shape corner = shape({{0, -1}, {0, 0}, {-1, -2}, {-1, -1}, {-1, 0}, {-2, -2}, {-2, -1}});
  if (type == 3) {
    // Type 3 widens the left window to ten offsets, which fills both Shape::at and the samples
    // array below.
    for (const Offset o : {Offset{-3, -1}, Offset{-3, 0}, Offset{-3, 1}}) left.at[left.count++] = o;
    corner = shape({{0, -1}, {0, 0}, {-1, -2}, {-1, -1}, {-1, 0}, {-2, -3}, {-2, -2}, {-2, -1}, {-3, -3}, {-3, -2}});
  }
  for (const Shape& s : {square, left, mapped(left, true, false), mapped(left, false, false, true),
                         mapped(left, false, true, true), corner, mapped(corner, true, false),
                         mapped(corner, true, true), mapped(corner, false, true)})
    w.add(s);
  return w;
}

}  // namespace

int apply_edge_preserving_filter(const ImageSizeData& size, int32_t type, const float* in, float* out) {
  if (!start_copy_filter(size, in, out)) return kFilterBadSize;
  if (type < 1 || type > 3) return kFilterUnknownType;
  const Windows windows = windows_of_type(type);
  std::array<WindowOffsets, 9> offsets;
  for (int k = 0; k < windows.count; ++k)
    for (int p = 0; p < windows.shape[k].count; ++p)
      offsets[k].add(size.width, windows.shape[k].at[p].dx, windows.shape[k].at[p].dy);

  for_each_inner_pixel(size, type, [&](int64_t i) {
    float best_range = 0, best_mean = 0;
    for (int k = 0; k < windows.count; ++k) {
      float samples[10];
      for (int p = 0; p < offsets[k].count; ++p) samples[p] = in[i + offsets[k].offset[p]];
      float range = 0;
      compute_value_range(offsets[k].count, samples, &range);
      // The first window is always taken. Later ones must be strictly narrower, so ties keep the
      // earlier window, and a NaN range never replaces the best one.
      if (k > 0 && !(range < best_range)) continue;
      best_range = range;
      // The mean is computed only for the window that currently wins, not for every window.
      compute_mean(offsets[k].count, samples, &best_mean);
    }
    out[i] = best_mean;
  });
  return kFilterDone;
}

}  // namespace qv
