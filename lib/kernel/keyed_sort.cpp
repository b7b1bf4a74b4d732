#include "kernel/keyed_sort.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace qv {
namespace {

// Each key layout below gives the sort the same small surface: Elem (a key
// by value), get / set / swap by element index, the strict order `less`, and
// `takes_scratch(e, s)`, the merge rule that decides whether the first
// part's scratch element s is written before the second part's element e.

// Scalar keys: on equal keys the first part (scratch) goes first.
template <class T>
struct ScalarKeys {
  using Elem = T;
  static constexpr int kStride = 1;
  T* a;
  Elem get(int i) const { return a[i]; }
  void set(int i, Elem e) const { a[i] = e; }
  void swap(int i, int j) const { std::swap(a[i], a[j]); }
  static bool less(Elem x, Elem y) { return x < y; }
  static bool takes_scratch(Elem e, Elem s) { return e >= s; }
};

// Int tuples of W components compared in stored order: on a full tie the
// second part goes first.
template <int W>
struct IntTuples {
  using Elem = std::array<int32_t, W>;
  static constexpr int kStride = W;
  int32_t* a;
  Elem get(int i) const {
    Elem e;
    std::copy_n(a + static_cast<std::ptrdiff_t>(i) * W, W, e.begin());
    return e;
  }
  void set(int i, const Elem& e) const {
    std::copy_n(e.begin(), W, a + static_cast<std::ptrdiff_t>(i) * W);
  }
  void swap(int i, int j) const {
    std::swap_ranges(a + static_cast<std::ptrdiff_t>(i) * W, a + static_cast<std::ptrdiff_t>(i + 1) * W,
                     a + static_cast<std::ptrdiff_t>(j) * W);
  }
  static bool less(const Elem& x, const Elem& y) {
    for (int k = 0; k < W; ++k) {
      if (x[k] < y[k]) return true;
      if (x[k] > y[k]) return false;
    }
    return false;
  }
  static bool takes_scratch(const Elem& e, const Elem& s) { return less(s, e); }
};

// Points compared coordinate by coordinate in a caller's axis order; a
// coordinate that is neither smaller nor larger (equal or NaN) passes the
// decision on. Full ties put the second part first.
struct FloatTriples {
  using Elem = Point3fData;
  static constexpr int kStride = 1;
  Point3fData* a;
  float Point3fData::* axis[3];
  FloatTriples(Point3fData* points, const int order[3]) : a(points) {
    static constexpr float Point3fData::* kCoordinates[3] = {&Point3fData::x, &Point3fData::y,
                                                             &Point3fData::z};
    for (int k = 0; k < 3; ++k) axis[k] = kCoordinates[order[k]];
  }
  Elem get(int i) const { return a[i]; }
  void set(int i, const Elem& e) const { a[i] = e; }
  void swap(int i, int j) const { std::swap(a[i], a[j]); }
  bool less(const Elem& x, const Elem& y) const {
    for (auto c : axis) {
      if (x.*c < y.*c) return true;
      if (x.*c > y.*c) return false;
    }
    return false;
  }
  bool takes_scratch(const Elem& e, const Elem& s) const { return less(s, e); }
};

bool valid_axis_order(const int order[3]) {
  return std::all_of(order, order + 3, [](int axis) { return axis >= 0 && axis <= 2; });
}

// Hoare partition around the middle element's key, then both sides. The
// smaller side is sorted by recursion and the larger by the loop, so the
// stack holds at most log2(n) frames; the two sides are disjoint, so the
// order in which they are sorted does not change the result.
template <class Keys>
void quicksort_range(const Keys& keys, int32_t* companions, int lo, int hi) {
  while (lo < hi) {
    const typename Keys::Elem pivot = keys.get(lo + (hi - lo) / 2);
    int i = lo;
    int j = hi;
    do {
      while (i < hi && keys.less(keys.get(i), pivot)) ++i;
      while (j > lo && keys.less(pivot, keys.get(j))) --j;
      if (i <= j) {
        keys.swap(i, j);
        std::swap(companions[i], companions[j]);
        ++i;
        --j;
      }
    } while (i <= j);
    if (j - lo < hi - i) {
      quicksort_range(keys, companions, lo, j);
      lo = i;
    } else {
      quicksort_range(keys, companions, i, hi);
      hi = j;
    }
  }
}

// Split, quicksort both parts, merge; see keyed_sort.h for the tie rules.
// The first part is sorted in a scratch copy laid out like the keys.
template <class Keys>
int split_sort_merge(const Keys& keys, int32_t* companions, int n) {
  if (n <= 0) return 1;
  const int m = std::max((n - 1) / 2, 1);
  using Stored = std::remove_pointer_t<decltype(keys.a)>;
  const std::size_t stored_count = static_cast<std::size_t>(m) * Keys::kStride;
  std::unique_ptr<Stored[]> scratch_store(new (std::nothrow) Stored[stored_count]);
  std::unique_ptr<int32_t[]> scratch_companions(new (std::nothrow) int32_t[m]);
  if (!scratch_store || !scratch_companions) return -1;

  Keys scratch = keys;
  scratch.a = scratch_store.get();
  std::copy_n(keys.a, stored_count, scratch.a);
  std::copy_n(companions, m, scratch_companions.get());
  quicksort_range(scratch, scratch_companions.get(), 0, m - 1);
  quicksort_range(keys, companions, m, n - 1);

  int i = m;
  int j = 0;
  while (j < m && i < n) {
    const int out = i + j - m;  // always behind i: no unread element is overwritten
    if (keys.takes_scratch(keys.get(i), scratch.get(j))) {
      keys.set(out, scratch.get(j));
      companions[out] = scratch_companions[j];
      ++j;
    } else {
      keys.set(out, keys.get(i));
      companions[out] = companions[i];
      ++i;
    }
  }
  for (; j < m; ++j) {
    keys.set(i + j - m, scratch.get(j));
    companions[i + j - m] = scratch_companions[j];
  }
  return 1;
}

}  // namespace

int sort_float_triples(Point3fData* points, int32_t* companions, int n, const int axis_order[3]) {
  if (!valid_axis_order(axis_order)) return -1;
  return split_sort_merge(FloatTriples(points, axis_order), companions, n);
}

int sort_float_keys(float* keys, int32_t* companions, int n) {
  return split_sort_merge(ScalarKeys<float>{keys}, companions, n);
}

int sort_int_triples(int32_t* triples, int32_t* companions, int n) {
  return split_sort_merge(IntTuples<3>{triples}, companions, n);
}

int sort_int_pairs(int32_t* pairs, int32_t* companions, int n) {
  return split_sort_merge(IntTuples<2>{pairs}, companions, n);
}

int sort_int_keys(int32_t* keys, int32_t* companions, int n) {
  return split_sort_merge(ScalarKeys<int32_t>{keys}, companions, n);
}

void quicksort_float_triples(Point3fData* points, int32_t* companions, int lo, int hi,
                             const int axis_order[3]) {
  if (!valid_axis_order(axis_order)) return;
  quicksort_range(FloatTriples(points, axis_order), companions, lo, hi);
}

void quicksort_float_keys(float* keys, int32_t* companions, int lo, int hi) {
  quicksort_range(ScalarKeys<float>{keys}, companions, lo, hi);
}

void quicksort_int_triples(int32_t* triples, int32_t* companions, int lo, int hi) {
  quicksort_range(IntTuples<3>{triples}, companions, lo, hi);
}

void quicksort_int_pairs(int32_t* pairs, int32_t* companions, int lo, int hi) {
  quicksort_range(IntTuples<2>{pairs}, companions, lo, hi);
}

void quicksort_int_keys(int32_t* keys, int32_t* companions, int lo, int hi) {
  quicksort_range(ScalarKeys<int32_t>{keys}, companions, lo, hi);
}

}  // namespace qv
