#include "kernel/core/keyed_sort.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "kernel/core/keyed_search.h"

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
  // Written out per component: the compiler kept the loop, and this
  // comparison is most of a sort's time.
  static bool less(const Elem& x, const Elem& y) {
    static_assert(W == 2 || W == 3);
    if (x[0] != y[0]) return x[0] < y[0];
    if constexpr (W == 3) {
      if (x[1] != y[1]) return x[1] < y[1];
    }
    return x[W - 1] < y[W - 1];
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

// Every range is wanted: the plain sorts.
struct EveryRange {
  template <class Elem>
  bool operator()(const Elem&, const Elem&) const {
    return true;
  }
};

// Hoare partition around the middle element's key, then both sides. The
// smaller side is sorted by recursion and the larger by the loop, so the
// stack holds at most log2(n) frames; the two sides are disjoint, so the
// order in which they are sorted does not change the result.
// After a partition every key left of i is <= the pivot and every key right
// of j is >= it, so each side's keys lie between bounds known here;
// `wanted(low, high)` false lets a side whose keys lie within [low, high]
// stay unsorted. Ranges that are sorted end exactly as in the full sort,
// since the steps on one range never depend on another.
template <class Keys, class Wanted = EveryRange>
void quicksort_range(const Keys& keys, int32_t* companions, int lo, int hi, const Wanted& wanted = {},
                     typename Keys::Elem low = {}, typename Keys::Elem high = {}) {
  while (lo < hi && wanted(low, high)) {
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
      quicksort_range(keys, companions, lo, j, wanted, low, pivot);
      lo = i;
      low = pivot;
    } else {
      quicksort_range(keys, companions, i, hi, wanted, pivot, high);
      hi = j;
      high = pivot;
    }
  }
}

// Where the split sorts divide n elements: the first part is 0..m-1.
int split_point(int n) { return std::max((n - 1) / 2, 1); }

// Split, quicksort both parts, merge; see keyed_sort.h for the tie rules.
// The first part is sorted in a scratch copy laid out like the keys.
template <class Keys>
int split_sort_merge(const Keys& keys, int32_t* companions, int n) {
  if (n <= 0) return 1;
  const int m = split_point(n);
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

// Ranges whose key bounds take in one of a sorted list of wanted triples.
struct WantedTriples {
  std::vector<std::array<int32_t, 3>> keys;  // ascending, no repeats
  bool operator()(const std::array<int32_t, 3>& low, const std::array<int32_t, 3>& high) const {
    auto first = std::lower_bound(keys.begin(), keys.end(), low);
    return first != keys.end() && !(high < *first);
  }
};

// The elements of one sorted part equal to `key`: [first, first + count).
void equal_run(const int32_t* key, const int32_t* triples, int begin, int end, int& first, int& count) {
  const int32_t* part = triples + static_cast<std::ptrdiff_t>(begin) * 3;
  const int n = end - begin;
  int found = find_first_int_triple(key, part, n);
  first = begin;
  count = 0;
  if (found < 0) return;
  first = begin + found;
  while (found + count < n && std::equal(key, key + 3, part + static_cast<std::ptrdiff_t>(found + count) * 3))
    ++count;
}

}  // namespace

int sort_int_triples_toward(int32_t* triples, int32_t* companions, int n, const int32_t* wanted,
                            int wanted_count) {
  if (n <= 0) return 1;
  if (wanted_count < 0 || (wanted_count > 0 && !wanted)) return -1;
  WantedTriples ranges;
  try {
    ranges.keys.resize(static_cast<std::size_t>(wanted_count));
  } catch (const std::bad_alloc&) {
    return -1;
  }
  for (int k = 0; k < wanted_count; ++k) std::copy_n(wanted + 3 * static_cast<std::ptrdiff_t>(k), 3, ranges.keys[k].begin());
  std::sort(ranges.keys.begin(), ranges.keys.end());
  ranges.keys.erase(std::unique(ranges.keys.begin(), ranges.keys.end()), ranges.keys.end());
  constexpr int32_t kLeast = std::numeric_limits<int32_t>::min(), kMost = std::numeric_limits<int32_t>::max();
  const std::array<int32_t, 3> low{kLeast, kLeast, kLeast}, high{kMost, kMost, kMost};
  const int m = split_point(n);
  const IntTuples<3> keys{triples};
  quicksort_range(keys, companions, 0, m - 1, ranges, low, high);
  quicksort_range(keys, companions, m, n - 1, ranges, low, high);
  return 1;
}

IntTripleRuns find_int_triple_runs(const int32_t* key, const int32_t* triples, int n) {
  IntTripleRuns runs{};
  if (n <= 0) return runs;
  const int m = split_point(n);
  equal_run(key, triples, m, n, runs.first[0], runs.count[0]);
  equal_run(key, triples, 0, m, runs.first[1], runs.count[1]);
  return runs;
}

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
