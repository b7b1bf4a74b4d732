/*
 * Tests the keyed sorts, which reorder a companion int array along with int keys, int pairs, int
 * triples, float keys or float triples, against `Reference`, a plain recursive split, quicksort
 * and merge whose output pins the exact order of ties. Small random fixtures and large shaped
 * arrays compare element by element. Separate tests check that threaded runs leave the one-thread
 * order, that sorting toward wanted triples lists the same ties as a full sort, and that killer
 * and very long inputs finish on a 256 KiB stack. Each test seeds its own `std::mt19937`, so a
 * failing round replays exactly.
 */
#include "kernel/core/keyed_sort.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

#include "support/work_threads.h"

namespace qv {
namespace {

// ---------------------------------------------------------------------------
// Reference: the split / quicksort / merge procedure written out plainly with
// recursion on both sides, over a vector of (key, companion) elements. Used
// on small arrays to pin the exact order of ties, and to measure how deep the
// plain recursion goes.

template <class Key>
struct Reference {
  // Strict ordering used both by the partition and by the merge, so one comparator fixes every tie
  // the reference makes.
  std::function<bool(const Key&, const Key&)> less;
  // With false, the merge takes the first part only when it is strictly less, which puts the
  // second part first on equal keys.
  bool scalar_merge;  // true: first part first on equal keys
  // Current and deepest recursion level of `quicksort`; `max_depth` is never reset, so it holds
  // the maximum over every call on this object.
  int depth = 0;
  int max_depth = 0;

  using Elem = std::pair<Key, int32_t>;

  // Middle-pivot partition over the inclusive range [lo, hi], recursing into both sides with no
  // bound on depth. Ranges outside [lo, hi] are left as they are, which lets the tests compare a
  // kernel quicksort step on an inner range.
  void quicksort(std::vector<Elem>& a, int lo, int hi) {
    ++depth;
    max_depth = std::max(max_depth, depth);
    // The pivot key is copied, so swaps during the partition cannot move it.
    Key pivot = a[(lo + hi) / 2].first;
    int i = lo, j = hi;
    do {
      while (less(a[i].first, pivot) && i < hi) ++i;
      while (less(pivot, a[j].first) && j > lo) --j;
      // On i == j the element is swapped with itself, which still moves i and j past each other
      // and ends the loop.
      if (i <= j) std::swap(a[i++], a[j--]);
    } while (i <= j);
    // Each side is sorted by its own call, so an input whose pivot is always the range maximum
    // shrinks the range by one per level.
    if (lo < j) quicksort(a, lo, j);
    if (i < hi) quicksort(a, i, hi);
    --depth;
  }

  // Takes its argument by value, so the second part is sorted inside this copy while the first
  // part lives in its own vector. Callers pass at least one element.
  std::vector<Elem> sort(std::vector<Elem> a) {
    const int n = static_cast<int>(a.size());
    // Split point: n = 3 gives m = 1, n = 6001 gives m = 3000; for n = 1 or 2 the floor of one
    // keeps the first part non-empty.
    const int m = std::max((n - 1) / 2, 1);
    std::vector<Elem> first(a.begin(), a.begin() + m);
    quicksort(first, 0, m - 1);
    // Skipped only for n = 1, where m = 1 and no second part exists.
    if (m <= n - 1) quicksort(a, m, n - 1);
    std::vector<Elem> out;
    int i = m, j = 0;
    while (j < m && i < n) {
      // Fixture {7, 5, 7} with companions {10, 15, 20}: m = 1, the first part is 7(10), the second
      // part sorts to 5(15), 7(20). In scalar mode the merge gives 15, 10, 20; in tuple mode the
      // tie goes to the second part, giving 15, 20, 10.
      const bool scratch_first = scalar_merge ? !less(a[i].first, first[j].first)
                                              : less(first[j].first, a[i].first);
      out.push_back(scratch_first ? first[j++] : a[i++]);
    }
    while (j < m) out.push_back(first[j++]);
    while (i < n) out.push_back(a[i++]);
    return out;
  }
};

// Element-by-element order for `std::array` keys, with no tie rule of its own; the tie order comes
// from the `Reference` merge.
template <class Key>
bool lexicographic_less(const Key& x, const Key& y) {
  return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
}

// Input orders that stress a middle-pivot quicksort.
enum class Pattern { kRandom, kFewValues, kSorted, kReversed, kAllEqual, kOrganPipe };

// Keys of length n for one pattern; only kRandom and kFewValues draw from `rng`.
std::vector<int32_t> make_ints(Pattern pattern, int n, std::mt19937& rng) {
  std::vector<int32_t> v(n);
  switch (pattern) {
    case Pattern::kRandom:
      // Values from -500 to 499.
      for (auto& x : v) x = static_cast<int32_t>(rng() % 1000) - 500;
      break;
    case Pattern::kFewValues:
      for (auto& x : v) x = static_cast<int32_t>(rng() % 3);
      break;
    case Pattern::kSorted:
      // Strictly ascending from -n/2.
      std::iota(v.begin(), v.end(), -n / 2);
      break;
    case Pattern::kReversed:
      // Strictly descending from n down to 1.
      for (int k = 0; k < n; ++k) v[k] = n - k;
      break;
    case Pattern::kAllEqual:
      std::fill(v.begin(), v.end(), 7);
      break;
    case Pattern::kOrganPipe:
      // Rises then falls: n = 5 gives 0, 1, 2, 1, 0.
      for (int k = 0; k < n; ++k) v[k] = std::min(k, n - 1 - k);
      break;
  }
  return v;
}

// Cycled by round index in the large-array test, so every pattern is used equally often.
constexpr Pattern kPatterns[] = {Pattern::kRandom,   Pattern::kFewValues, Pattern::kSorted,
                                 Pattern::kReversed, Pattern::kAllEqual,  Pattern::kOrganPipe};

// Distinct companions starting at 100, so each ends up marking where its element came from; index
// 4 carries 104.
std::vector<int32_t> iota_companions(int n) {
  std::vector<int32_t> c(n);
  std::iota(c.begin(), c.end(), 100);
  return c;
}

// ---------------------------------------------------------------------------
// Tie fixtures

TEST(KeyedSort, EqualIntKeysKeepTheFirstPartFirst) {
  // n = 3 splits as one element and two, so the two 7s fall in different parts and the merge's tie
  // rule shows in the companions.
  std::vector<int32_t> keys{7, 5, 7}, comp{10, 15, 20};
  ASSERT_EQ(sort_int_keys(keys.data(), comp.data(), 3), 1);
  EXPECT_EQ(keys, (std::vector<int32_t>{5, 7, 7}));
  EXPECT_EQ(comp, (std::vector<int32_t>{15, 10, 20}));
}

// The same trace as the int fixture, with float keys: companion 10 of the first-part 7 stays ahead
// of 20.
TEST(KeyedSort, EqualFloatKeysKeepTheFirstPartFirst) {
  std::vector<float> keys{7, 5, 7};
  std::vector<int32_t> comp{10, 15, 20};
  ASSERT_EQ(sort_float_keys(keys.data(), comp.data(), 3), 1);
  EXPECT_EQ(keys, (std::vector<float>{5, 7, 7}));
  EXPECT_EQ(comp, (std::vector<int32_t>{15, 10, 20}));
}

// Whole tuples equal across parts: unlike scalar keys, the second part's copy (20) lands before
// the first part's (10).
TEST(KeyedSort, FullyTiedTuplesPutTheSecondPartFirst) {
  std::vector<int32_t> pairs{7, 1, 5, 0, 7, 1}, comp{10, 15, 20};
  ASSERT_EQ(sort_int_pairs(pairs.data(), comp.data(), 3), 1);
  EXPECT_EQ(pairs, (std::vector<int32_t>{5, 0, 7, 1, 7, 1}));
  EXPECT_EQ(comp, (std::vector<int32_t>{15, 20, 10}));

  // Triples follow the same rule as pairs: 20 before 10.
  std::vector<int32_t> triples{7, 1, 2, 5, 0, 0, 7, 1, 2}, tcomp{10, 15, 20};
  ASSERT_EQ(sort_int_triples(triples.data(), tcomp.data(), 3), 1);
  EXPECT_EQ(triples, (std::vector<int32_t>{5, 0, 0, 7, 1, 2, 7, 1, 2}));
  EXPECT_EQ(tcomp, (std::vector<int32_t>{15, 20, 10}));

  // Axis order {0, 1, 2} compares x, then y, then z; equal points get the tuple tie rule.
  std::vector<Point3fData> points{{1, 2, 3}, {0, 0, 0}, {1, 2, 3}};
  std::vector<int32_t> pcomp{10, 15, 20};
  const int xyz[3] = {0, 1, 2};
  ASSERT_EQ(sort_float_triples(points.data(), pcomp.data(), 3, xyz), 1);
  EXPECT_EQ(pcomp, (std::vector<int32_t>{15, 20, 10}));
}

// With z deciding first, {1, 0, 0} (z = 0) comes before {0, 0, 5} (z = 5) even though its x is
// larger.
TEST(KeyedSort, FloatTriplesFollowTheAxisOrder) {
  std::vector<Point3fData> points{{0, 0, 5}, {1, 0, 0}};
  std::vector<int32_t> comp{0, 1};
  const int zyx[3] = {2, 1, 0};
  ASSERT_EQ(sort_float_triples(points.data(), comp.data(), 2, zyx), 1);
  EXPECT_EQ(points[0].x, 1.0f);
  EXPECT_EQ(comp, (std::vector<int32_t>{1, 0}));

  // y decides first here, then x breaks the tie; z last.
  std::vector<Point3fData> more{{2, 1, 0}, {1, 1, 9}, {5, 0, 9}, {1, 1, 3}};
  std::vector<int32_t> mcomp{0, 1, 2, 3};
  const int yxz[3] = {1, 0, 2};
  ASSERT_EQ(sort_float_triples(more.data(), mcomp.data(), 4, yxz), 1);
  // Trace: y = 0 puts companion 2 first; among y = 1, x = 1 puts 1 and 3 before 0; z = 3 before z
  // = 9 orders 3 before 1.
  EXPECT_EQ(mcomp, (std::vector<int32_t>{2, 3, 1, 0}));
}

// One element is returned unchanged with result 1; for two, the companions must move with their
// keys.
TEST(KeyedSort, OneAndTwoElements) {
  int32_t one = 4, one_comp = 9;
  EXPECT_EQ(sort_int_keys(&one, &one_comp, 1), 1);
  EXPECT_EQ(one, 4);
  EXPECT_EQ(one_comp, 9);

  // Keys {8, 3} with companions {1, 2} must become {3, 8} with {2, 1}.
  int32_t two[2] = {8, 3}, two_comp[2] = {1, 2};
  EXPECT_EQ(sort_int_keys(two, two_comp, 2), 1);
  EXPECT_EQ(two[0], 3);
  EXPECT_EQ(two_comp[0], 2);
  EXPECT_EQ(two[1], 8);
  EXPECT_EQ(two_comp[1], 1);
}

// A count of zero or below returns 1 and touches neither array.
TEST(KeyedSort, NothingToSortLeavesTheArraysAlone) {
  int32_t key = 5, comp = 6;
  EXPECT_EQ(sort_int_keys(&key, &comp, 0), 1);
  // A negative count through the triple entry point also returns 1, and the scalars it points at
  // stay unchanged.
  EXPECT_EQ(sort_int_triples(&key, &comp, -3), 1);
  EXPECT_EQ(key, 5);
  EXPECT_EQ(comp, 6);
}

// An axis of 3 or -1 makes the full sort return -1; the quicksort step alone leaves the points and
// companions untouched as well.
TEST(KeyedSort, AxisOutsideXyzIsRefused) {
  std::vector<Point3fData> points{{3, 0, 0}, {1, 0, 0}};
  std::vector<int32_t> comp{0, 1};
  // One order has an index above 2, the other an index below 0.
  for (auto order : {std::array<int, 3>{0, 1, 3}, std::array<int, 3>{-1, 0, 1}}) {
    EXPECT_EQ(sort_float_triples(points.data(), comp.data(), 2, order.data()), -1);
    // Returns nothing, so the check is only that {3, 1} and companion 0 keep their places.
    quicksort_float_triples(points.data(), comp.data(), 0, 1, order.data());
    EXPECT_EQ(points[0].x, 3.0f);
    EXPECT_EQ(comp[0], 0);
  }
}

// ---------------------------------------------------------------------------
// Exact order against the plain reference

TEST(KeyedSort, IntKeysMatchThePlainProcedureExactly) {
  // 400 rounds of up to 80 keys; the fixed seed makes a round number enough to replay a failure.
  std::mt19937 rng(11);
  Reference<int32_t> ref{[](int32_t x, int32_t y) { return x < y; }, true};
  for (int round = 0; round < 400; ++round) {
    const int n = 1 + static_cast<int>(rng() % 80);
    std::vector<int32_t> keys(n), comp = iota_companions(n);
    // The key range grows with round % 9: round 0 gives all-zero keys, round 8 gives values 0 to
    // 8, so tie-heavy and mixed inputs alternate.
    for (auto& k : keys) k = static_cast<int32_t>(rng() % (1 + round % 9));
    std::vector<std::pair<int32_t, int32_t>> in;
    for (int k = 0; k < n; ++k) in.emplace_back(keys[k], comp[k]);
    auto want = ref.sort(in);
    ASSERT_EQ(sort_int_keys(keys.data(), comp.data(), n), 1);
    for (int k = 0; k < n; ++k) {
      ASSERT_EQ(keys[k], want[k].first) << "round " << round << " at " << k;
      ASSERT_EQ(comp[k], want[k].second) << "round " << round << " at " << k;
    }
  }
}

TEST(KeyedSort, FloatKeysMatchThePlainProcedureExactly) {
  std::mt19937 rng(12);
  Reference<float> ref{[](float x, float y) { return x < y; }, true};
  for (int round = 0; round < 300; ++round) {
    const int n = 1 + static_cast<int>(rng() % 60);
    std::vector<float> keys(n);
    std::vector<int32_t> comp = iota_companions(n);
    // Five values from 0 to 2 in steps of 0.5; all are exact in float, so equality comparisons are
    // exact.
    for (auto& k : keys) k = static_cast<float>(rng() % 5) * 0.5f;
    std::vector<std::pair<float, int32_t>> in;
    for (int k = 0; k < n; ++k) in.emplace_back(keys[k], comp[k]);
    auto want = ref.sort(in);
    ASSERT_EQ(sort_float_keys(keys.data(), comp.data(), n), 1);
    for (int k = 0; k < n; ++k) {
      ASSERT_EQ(keys[k], want[k].first);
      ASSERT_EQ(comp[k], want[k].second) << "round " << round << " at " << k;
    }
  }
}

// Generic check for W-int keys laid out contiguously, W ints per element, using the tuple tie
// rule.
template <int W>
void check_int_tuples_against_reference(int seed, int (*sort)(int32_t*, int32_t*, int)) {
  using Key = std::array<int32_t, W>;
  std::mt19937 rng(seed);
  Reference<Key> ref{lexicographic_less<Key>, false};
  for (int round = 0; round < 300; ++round) {
    const int n = 1 + static_cast<int>(rng() % 60);
    std::vector<int32_t> flat(static_cast<std::size_t>(n) * W), comp = iota_companions(n);
    // Components from 0 to 2 make whole-tuple ties common even for W = 3, which has 27 possible
    // keys.
    for (auto& x : flat) x = static_cast<int32_t>(rng() % 3);
    std::vector<std::pair<Key, int32_t>> in;
    for (int k = 0; k < n; ++k) {
      Key key;
      std::copy_n(flat.begin() + k * W, W, key.begin());
      in.emplace_back(key, comp[k]);
    }
    auto want = ref.sort(in);
    ASSERT_EQ(sort(flat.data(), comp.data(), n), 1);
    for (int k = 0; k < n; ++k) {
      for (int c = 0; c < W; ++c) ASSERT_EQ(flat[k * W + c], want[k].first[c]);
      ASSERT_EQ(comp[k], want[k].second) << "round " << round << " at " << k;
    }
  }
}

// Pairs and triples use different seeds, so their rounds draw different data.
TEST(KeyedSort, IntTuplesMatchThePlainProcedureExactly) {
  check_int_tuples_against_reference<2>(13, sort_int_pairs);
  check_int_tuples_against_reference<3>(14, sort_int_triples);
}

// Order {2, 0, 1} compares z, then x, then y; the reference comparator walks the same order.
TEST(KeyedSort, FloatTriplesMatchThePlainProcedureExactly) {
  std::mt19937 rng(15);
  const int order[3] = {2, 0, 1};
  // Picks a coordinate by axis index, matching the indices the kernel is given.
  auto coord = [](const Point3fData& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; };
  Reference<Point3fData> ref{[&](const Point3fData& a, const Point3fData& b) {
                               for (int axis : order) {
                                 if (coord(a, axis) != coord(b, axis)) return coord(a, axis) < coord(b, axis);
                               }
                               return false;
                             },
                             false};
  for (int round = 0; round < 300; ++round) {
    const int n = 1 + static_cast<int>(rng() % 60);
    std::vector<Point3fData> points(n);
    std::vector<int32_t> comp = iota_companions(n);
    // x and z take 0 or 1, y takes 0 to 2, so there are at most 12 distinct points and full ties
    // are frequent.
    for (auto& p : points) p = {float(rng() % 2), float(rng() % 3), float(rng() % 2)};
    std::vector<std::pair<Point3fData, int32_t>> in;
    for (int k = 0; k < n; ++k) in.emplace_back(points[k], comp[k]);
    auto want = ref.sort(in);
    ASSERT_EQ(sort_float_triples(points.data(), comp.data(), n, order), 1);
    for (int k = 0; k < n; ++k) ASSERT_EQ(comp[k], want[k].second) << "round " << round << " at " << k;
  }
}

// Larger int arrays, where the sorts take their faster routes: input that
// stands strictly ascending or descending skips the sort, and ranges of a
// few thousand are sorted as packed records. Every shape, ties above all,
// must end exactly as the plain procedure leaves it, and so must the
// quicksort step on a range of its own.
enum class Shape {
  kRandomWide, kRandomTies, kAllEqual, kOrganPipe, kSortedStrict, kSortedTies, kSortedLateDrop,
  kReversedStrict, kReversedTies, kReversedLastTie, kExtremes,
};

// Key k of n for one shape; only the random shapes draw from `rng`.
int32_t shaped_key(Shape shape, int k, int n, std::mt19937& rng) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
  switch (shape) {
    case Shape::kRandomWide: return static_cast<int32_t>(rng());
    case Shape::kRandomTies: return static_cast<int32_t>(rng() % 50) - 25;
    case Shape::kAllEqual: return -7;
    case Shape::kOrganPipe: return std::min(k, n - 1 - k);
    // Strictly ascending from INT32_MIN in steps of 3; for n = 6002 the top key is INT32_MIN +
    // 18003, still in range.
    case Shape::kSortedStrict: return kMin + 3 * k;
    case Shape::kSortedTies: return k / 3;
    // Ascending until the last key, which drops to INT32_MIN, so the input is not sorted only at
    // its end.
    case Shape::kSortedLateDrop: return k == n - 1 ? kMin : k;
    case Shape::kReversedStrict: return kMax - 5 * k;
    case Shape::kReversedTies: return -(k / 2);
    // Descending to 1, then the last key repeats it: n = 4 gives 3, 2, 1, 1.
    case Shape::kReversedLastTie: return k == n - 1 ? n - k : n - k - 1;
    case Shape::kExtremes: {
      // Seven values that include both int32 limits and their neighbours.
      const int32_t values[] = {kMin, kMin + 1, -1, 0, 1, kMax - 1, kMax};
      return values[rng() % std::size(values)];
    }
  }
  // Reached only for a value outside the listed enumerators.
  return 0;
}

// Every shape is run for each key width in the shape test.
constexpr Shape kShapes[] = {Shape::kRandomWide,     Shape::kRandomTies,     Shape::kAllEqual,
                             Shape::kOrganPipe,      Shape::kSortedStrict,   Shape::kSortedTies,
                             Shape::kSortedLateDrop, Shape::kReversedStrict, Shape::kReversedTies,
                             Shape::kReversedLastTie, Shape::kExtremes};

// n tuples of W ints: the first component follows the shape (so a sorted
// shape is sorted as tuples); the others take a few values, extremes
// included, except where the shape wants full ties.
template <int W>
std::vector<std::pair<std::array<int32_t, W>, int32_t>> shaped_tuples(Shape shape, int n, std::mt19937& rng) {
  // Values for the later components, both limits included.
  constexpr int32_t kOthers[] = {std::numeric_limits<int32_t>::min(), -1, 0, 1,
                                 std::numeric_limits<int32_t>::max()};
  std::vector<std::pair<std::array<int32_t, W>, int32_t>> elems(n);
  for (int k = 0; k < n; ++k) {
    elems[k].first[0] = shaped_key(shape, k, n, rng);
    // kAllEqual sets these to 3 as well, so every tuple is equal as a whole.
    for (int c = 1; c < W; ++c) elems[k].first[c] = shape == Shape::kAllEqual ? 3 : kOthers[rng() % std::size(kOthers)];
    // Random companions; ties are still told apart because companions are compared by position
    // after the sort.
    elems[k].second = static_cast<int32_t>(rng());
  }
  return elems;
}

// The kernel's sort of W-int keys (1: sort_int_keys) and its quicksort step.
template <int W>
int kernel_sort(int32_t* keys, int32_t* companions, int n) {
  // Picks the entry point at compile time; W is only ever 1, 2 or 3 here.
  if constexpr (W == 1) return sort_int_keys(keys, companions, n);
  if constexpr (W == 2) return sort_int_pairs(keys, companions, n);
  if constexpr (W == 3) return sort_int_triples(keys, companions, n);
}

template <int W>
void kernel_quicksort(int32_t* keys, int32_t* companions, int lo, int hi) {
  if constexpr (W == 1) quicksort_int_keys(keys, companions, lo, hi);
  if constexpr (W == 2) quicksort_int_pairs(keys, companions, lo, hi);
  if constexpr (W == 3) quicksort_int_triples(keys, companions, lo, hi);
}

// Flattens (key, companion) elements into a contiguous key array and a companion array.
template <int W>
void split(const std::vector<std::pair<std::array<int32_t, W>, int32_t>>& elems, std::vector<int32_t>& flat,
           std::vector<int32_t>& comp) {
  // Clearing first lets the same vectors be refilled for every range that is checked.
  flat.clear();
  comp.clear();
  for (const auto& [key, c] : elems) {
    flat.insert(flat.end(), key.begin(), key.end());
    comp.push_back(c);
  }
}

// One `rng` serves all shapes in turn, so each shape's data depends on the draws before it but
// stays fixed for a given seed.
template <int W>
void check_shapes_against_reference(int seed) {
  using Key = std::array<int32_t, W>;
  std::mt19937 rng(seed);
  // The scalar tie rule for W = 1 and the tuple rule for wider keys, as the tie fixtures show.
  Reference<Key> ref{lexicographic_less<Key>, W == 1};
  for (Shape shape : kShapes) {
    // n = 6001 splits 3000 and 3001, n = 6002 splits 3000 and 3002, so both parity cases are
    // covered.
    for (int n : {6001, 6002}) {  // both parts longer than a packed range
      SCOPED_TRACE(testing::Message() << "width " << W << " shape " << static_cast<int>(shape) << " n " << n);
      const auto elems = shaped_tuples<W>(shape, n, rng);
      std::vector<int32_t> flat, comp;
      split<W>(elems, flat, comp);
      ASSERT_EQ(kernel_sort<W>(flat.data(), comp.data(), n), 1);
      std::vector<int32_t> want_flat, want_comp;
      split<W>(ref.sort(elems), want_flat, want_comp);
      ASSERT_EQ(flat, want_flat);
      ASSERT_EQ(comp, want_comp);

      // The quicksort step alone, on a long and a short range inside the array.
      for (auto [lo, hi] : {std::pair{100, n - 50}, std::pair{7, 40}}) {
        // Rebuilt from the unsorted elements because the full sort above reordered `flat` and
        // `comp`.
        split<W>(elems, flat, comp);
        kernel_quicksort<W>(flat.data(), comp.data(), lo, hi);
        auto want = elems;
        ref.quicksort(want, lo, hi);
        split<W>(want, want_flat, want_comp);
        ASSERT_EQ(flat, want_flat) << "quicksort " << lo << ".." << hi;
        ASSERT_EQ(comp, want_comp) << "quicksort " << lo << ".." << hi;
      }
    }
  }
}

// Float keys and points in arrays long enough for the partitions to find
// their stops a block at a time: every tie ends exactly as the plain
// procedure leaves it.
TEST(KeyedSort, LongFloatArraysMatchThePlainProcedureExactly) {
  // Only companions are compared below: they are distinct, so equal companions mean equal
  // placement, and NaN never appears.
  std::mt19937 rng(19);
  Reference<float> scalar_ref{[](float x, float y) { return x < y; }, true};
  // Compares y, then z, then x.
  const int order[3] = {1, 2, 0};
  Reference<Point3fData> point_ref{[&](const Point3fData& a, const Point3fData& b) {
                                     // Reads the point as three consecutive floats starting at x,
                                     // indexed by axis.
                                     const float* pa = &a.x;
                                     const float* pb = &b.x;
                                     for (int axis : order) {
                                       if (pa[axis] < pb[axis]) return true;
                                       if (pa[axis] > pb[axis]) return false;
                                     }
                                     return false;
                                   },
                                   false};
  // spread 2 gives only 0 and 0.5, spread 100000 gives mostly distinct values; every value is a
  // multiple of 0.5.
  auto value = [&](int spread) { return static_cast<float>(rng() % spread) * 0.5f; };
  // Each size is paired with each spread, nine cases in all.
  for (int n : {300, 1001, 5000}) {
    for (int spread : {2, 40, 100000}) {
      SCOPED_TRACE(testing::Message() << "n " << n << " spread " << spread);
      std::vector<float> keys(n);
      std::vector<Point3fData> points(n);
      std::vector<int32_t> comp = iota_companions(n), point_comp = comp;
      std::vector<std::pair<float, int32_t>> keys_in;
      std::vector<std::pair<Point3fData, int32_t>> points_in;
      for (int k = 0; k < n; ++k) {
        keys[k] = value(spread);
        points[k] = {value(3), value(spread), value(2)};
        keys_in.emplace_back(keys[k], comp[k]);
        points_in.emplace_back(points[k], comp[k]);
      }
      // References are computed before the kernel sorts reorder `keys` and `points` in place.
      const auto want_keys = scalar_ref.sort(keys_in);
      const auto want_points = point_ref.sort(points_in);
      ASSERT_EQ(sort_float_keys(keys.data(), comp.data(), n), 1);
      ASSERT_EQ(sort_float_triples(points.data(), point_comp.data(), n, order), 1);
      for (int k = 0; k < n; ++k) {
        ASSERT_EQ(comp[k], want_keys[k].second) << k;
        ASSERT_EQ(point_comp[k], want_points[k].second) << k;
      }
    }
  }
}

TEST(KeyedSort, LargeIntArraysOfEveryShapeMatchThePlainProcedureExactly) {
  check_shapes_against_reference<1>(31);
  check_shapes_against_reference<2>(32);
  check_shapes_against_reference<3>(33);
}

// ---------------------------------------------------------------------------
// Threads: a sort long enough to split its ranges between threads leaves
// exactly the order of the same sort on one thread, for every key layout and
// every shape (ties above all), also on a thread count that splits unevenly.


// Sorts copies of keys (`stride` items per element) and companions with
// `sort` once on one thread and once on each of several thread counts;
// every outcome must be the one-thread outcome.
template <class Item, class Sort>
void expect_same_on_threads(const std::vector<Item>& keys, const std::vector<int32_t>& companions,
                            const Sort& sort) {
  // Copies of the inputs for each run, so every thread count starts from the same order.
  auto sorted_on = [&](int threads) {
    // Held across the one sort, constructed with the thread count being tested.
    test::WorkThreads use(threads);
    std::vector<Item> k = keys;
    std::vector<int32_t> c = companions;
    // The count comes from the companions, since keys may hold several items per element.
    EXPECT_EQ(sort(k.data(), c.data(), static_cast<int>(companions.size())), 1);
    return std::pair{k, c};
  };
  // The one-thread result is the baseline; thread counts 3 and 8 follow, 3 being a count that
  // splits ranges unevenly.
  const auto [one_keys, one_companions] = sorted_on(1);
  for (int threads : {3, 8}) {
    const auto [keys_out, companions_out] = sorted_on(threads);
    // Bytes compared: a NaN key equals nothing, not even itself.
    ASSERT_EQ(std::memcmp(keys_out.data(), one_keys.data(), keys.size() * sizeof(Item)), 0) << threads << " threads";
    ASSERT_EQ(companions_out, one_companions) << threads << " threads";
  }
}

// Five shapes; the sorted shapes, which let the sort skip its work, are left out here.
TEST(KeyedSort, ThreadedSortsLeaveTheOneThreadOrder) {
  std::mt19937 rng(44);
  // Split by the reference rule, both parts exceed 35000 elements.
  const int n = 70001;  // ranges past the threaded length in both parts
  for (Shape shape : {Shape::kRandomWide, Shape::kRandomTies, Shape::kAllEqual, Shape::kOrganPipe, Shape::kExtremes}) {
    SCOPED_TRACE(testing::Message() << "shape " << static_cast<int>(shape));
    // Each `split` refills `comp`, so all five sorts of a shape use the companions from the
    // triples split; any distinct-valued array serves.
    std::vector<int32_t> ints, pairs, triples, comp;
    split<1>(shaped_tuples<1>(shape, n, rng), ints, comp);
    split<2>(shaped_tuples<2>(shape, n, rng), pairs, comp);
    split<3>(shaped_tuples<3>(shape, n, rng), triples, comp);
    expect_same_on_threads(ints, comp, sort_int_keys);
    expect_same_on_threads(pairs, comp, sort_int_pairs);
    expect_same_on_threads(triples, comp, sort_int_triples);

    // Converting wide random ints to float rounds many of them to the same value, which adds ties.
    std::vector<float> floats(ints.begin(), ints.end());
    // A single NaN key; the byte comparison in `expect_same_on_threads` accepts it.
    floats[n / 3] = NAN;
    expect_same_on_threads(floats, comp, sort_float_keys);
    std::vector<Point3fData> points(n);
    // ints[k] % 5 ranges from -4 to 4, since the remainder keeps the sign of a negative key.
    for (int k = 0; k < n; ++k) points[k] = {float(rng() % 3), float(ints[k] % 5), float(rng() % 2)};
    // y, then z, then x.
    const int order[3] = {1, 2, 0};
    expect_same_on_threads(points, comp, [&](Point3fData* p, int32_t* c, int count) {
      return sort_float_triples(p, c, count, order);
    });
  }
}

// ---------------------------------------------------------------------------
// Sorting toward wanted triples: the runs of a wanted triple list the same
// companions, in the same order, as the full sort followed by a walk from
// the first equal triple.

// The companions of the elements equal to `key`, walked from the first one.
std::vector<int32_t> walk_full_sort(const std::vector<int32_t>& sorted, const std::vector<int32_t>& comp,
                                    const int32_t* key) {
  // After a full sort equal triples are contiguous, so scanning the whole array yields the same
  // list as walking forward from the first equal one.
  std::vector<int32_t> out;
  const int n = static_cast<int>(comp.size());
  // Empty when the key is absent.
  for (int k = 0; k < n; ++k)
    if (std::equal(key, key + 3, sorted.begin() + 3 * k)) out.push_back(comp[k]);
  return out;
}

// Two runs come back as (start, count) pairs; their companions are concatenated, run 0 first.
std::vector<int32_t> walk_runs(const std::vector<int32_t>& triples, const std::vector<int32_t>& comp,
                               const int32_t* key) {
  // Reads the array as `sort_int_triples_toward` left it.
  const IntTripleRuns runs = find_int_triple_runs(key, triples.data(), static_cast<int>(comp.size()));
  std::vector<int32_t> out;
  // A run with a count of zero adds nothing.
  for (int r = 0; r < 2; ++r)
    for (int k = 0; k < runs.count[r]; ++k) out.push_back(comp[runs.first[r] + k]);
  return out;
}

// 600 rounds; odd rounds use up to 400 triples, even rounds up to 40.
TEST(KeyedSort, TriplesSortedTowardWantedKeysListTiesAsTheFullSort) {
  std::mt19937 rng(21);
  for (int round = 0; round < 600; ++round) {
    // Few distinct values give long runs of ties; wider values give mostly
    // unique triples, like the faces of a mesh.
    const int n = 1 + static_cast<int>(rng() % (round % 2 ? 400 : 40));
    // With 3 values the components lie in -1..1; with 40 they lie in -20..19.
    const int values = round % 3 == 0 ? 3 : 40;
    std::vector<int32_t> triples(3 * static_cast<std::size_t>(n)), comp = iota_companions(n);
    // Offsetting by values / 2 centres the range on zero, so negative components are included.
    for (auto& x : triples) x = static_cast<int32_t>(rng() % values) - values / 2;
    std::vector<int32_t> sorted = triples, sorted_comp = comp;
    ASSERT_EQ(sort_int_triples(sorted.data(), sorted_comp.data(), n), 1);

    // Wanted: some present triples and one that is absent.
    std::vector<int32_t> wanted;
    // One to four wanted triples copied from the input, so they are present; a triple may be
    // picked twice.
    const int wanted_count = 1 + static_cast<int>(rng() % 4);
    for (int w = 0; w < wanted_count; ++w) {
      const int k = static_cast<int>(rng() % n);
      wanted.insert(wanted.end(), triples.begin() + 3 * k, triples.begin() + 3 * k + 3);
    }
    // Component `values` (3 or 40) is above the largest drawn value (1 or 19), so this triple is
    // absent and must yield no companions.
    wanted.insert(wanted.end(), {values, values, values});
    // Sorts the original array in place; the wanted count includes the absent triple.
    ASSERT_EQ(sort_int_triples_toward(triples.data(), comp.data(), n, wanted.data(), wanted_count + 1), 1);
    // Every wanted triple, the absent one included, is checked.
    for (int w = 0; w <= wanted_count; ++w) {
      const int32_t* key = &wanted[3 * w];
      ASSERT_EQ(walk_runs(triples, comp, key), walk_full_sort(sorted, sorted_comp, key))
          << "round " << round << " wanted " << w;
    }
  }
}

// A null wanted list with one wanted triple is refused when there are triples to sort, but
// accepted when both counts are zero.
TEST(KeyedSort, SortingTowardNoTriplesIsRefusedOrEmpty) {
  std::vector<int32_t> triples{3, 2, 1, 1, 2, 3}, comp{0, 1};
  // Returns -1 with two triples and a null list.
  EXPECT_EQ(sort_int_triples_toward(triples.data(), comp.data(), 2, nullptr, 1), -1);
  // Returns 1 with no triples and no wanted keys.
  EXPECT_EQ(sort_int_triples_toward(triples.data(), comp.data(), 0, nullptr, 0), 1);
  const int32_t key[3] = {1, 2, 3};
  // Searching zero triples yields runs totalling zero.
  const IntTripleRuns none = find_int_triple_runs(key, triples.data(), 0);
  EXPECT_EQ(none.count[0] + none.count[1], 0);
}

// ---------------------------------------------------------------------------
// Larger arrays: ascending keys, every (key, companion) pair kept

TEST(KeyedSort, RandomAndAdversarialArraysKeepEveryPair) {
  // Checks only ascending keys and the kept multiset of pairs, not the tie order.
  std::mt19937 rng(16);
  for (int round = 0; round < 1000; ++round) {
    const Pattern pattern = kPatterns[round % std::size(kPatterns)];
    const int n = 1 + static_cast<int>(rng() % 3000);
    std::vector<int32_t> keys = make_ints(pattern, n, rng);
    std::vector<int32_t> comp(n);
    // Random companions; with equal keys the pair order comes from sorting both vectors.
    for (auto& c : comp) c = static_cast<int32_t>(rng());
    std::vector<std::pair<int32_t, int32_t>> want;
    for (int k = 0; k < n; ++k) want.emplace_back(keys[k], comp[k]);
    // Sorted pairs of the input form the multiset that the kernel's output must match.
    std::sort(want.begin(), want.end());

    ASSERT_EQ(sort_int_keys(keys.data(), comp.data(), n), 1);
    std::vector<std::pair<int32_t, int32_t>> got;
    for (int k = 0; k < n; ++k) got.emplace_back(keys[k], comp[k]);
    // Sortedness is checked on the keys alone, before the pairs are sorted for comparison.
    ASSERT_TRUE(std::is_sorted(keys.begin(), keys.end())) << "round " << round;
    std::sort(got.begin(), got.end());
    ASSERT_EQ(got, want) << "round " << round;
  }
}

// Only two things are asserted: companions remain a permutation of 100..107, and a NaN slot
// carries a companion that started beside a NaN.
TEST(KeyedSort, NanFloatKeysEndWithEveryPairKept) {
  std::vector<float> keys{3, NAN, 1, 2, NAN, 0, 5, NAN};
  std::vector<int32_t> comp = iota_companions(8);
  ASSERT_EQ(sort_float_keys(keys.data(), comp.data(), 8), 1);
  std::vector<int32_t> sorted_comp = comp;
  std::sort(sorted_comp.begin(), sorted_comp.end());
  EXPECT_EQ(sorted_comp, iota_companions(8));
  for (int k = 0; k < 8; ++k) {
    if (std::isnan(keys[k])) {
      // NaNs started at positions 1, 4 and 7, so their companions are 101, 104 and 107.
      EXPECT_TRUE(comp[k] == 101 || comp[k] == 104 || comp[k] == 107);
    }
  }
}

// ---------------------------------------------------------------------------
// Stack depth

// Runs `work` on a thread with a stack of `bytes`; an over-deep recursion
// crashes the test binary instead of passing.
void run_on_small_stack(std::size_t bytes, const std::function<void()>& work) {
  // Attributes carry the requested stack size into `pthread_create`.
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, bytes), 0);
  pthread_t thread;
  // A capture-less lambda converts to the plain function pointer that `pthread_create` takes.
  auto body = [](void* arg) -> void* {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
  };
  // The cast drops const only to pass the pointer through `void*`; the body reads it as const.
  ASSERT_EQ(pthread_create(&thread, &attr, body, const_cast<std::function<void()>*>(&work)), 0);
  // Joining before returning keeps `work` and whatever it references alive for the whole run.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

// Keys for which every middle pivot is the largest key of its range, so a
// quicksort that recurses into the larger side goes one level deeper per
// element. Built by replaying the partition backwards.
std::vector<int32_t> middle_pivot_killer(int n, int32_t base) {
  // label[p] names which key now sits at position p as the partitions are undone.
  std::vector<int> label(n);
  std::iota(label.begin(), label.end(), 0);
  std::vector<int32_t> value(n);
  // Undoing the partition of [0, hi]: its middle slot receives the range maximum, then the swap
  // returns that key to where the forward pass found it.
  for (int hi = n - 1; hi >= 1; --hi) {
    // The keys are base .. base + n - 1, a permutation, so a sorted result is easy to check.
    value[label[hi / 2]] = base + hi;
    std::swap(label[hi / 2], label[hi]);
  }
  // n = 3, base 0 gives {1, 2, 0}: pivot 2 is the maximum, the partition leaves {1, 0, 2}, and the
  // recursion continues on a range one shorter.
  value[label[0]] = base;
  return value;
}

// A TEST that checks only the reference, showing the killer input really forces one level per
// element.
TEST(KeyedSort, KillerInputIsDeepForThePlainRecursion) {
  // Shows the stack tests below can fail: the plain procedure needs a frame
  // per element on this input.
  const int n = 2000;
  std::vector<int32_t> keys = middle_pivot_killer(n, 0);
  Reference<int32_t> ref{[](int32_t x, int32_t y) { return x < y; }, true};
  std::vector<std::pair<int32_t, int32_t>> elems;
  for (int k = 0; k < n; ++k) elems.emplace_back(keys[k], k);
  // Depth is measured on the plain quicksort alone, with no split.
  ref.quicksort(elems, 0, n - 1);
  // 2000 keys need at least 1999 nested calls.
  EXPECT_GE(ref.max_depth, n - 1);
}

// 256 KiB, well below common default thread stack sizes.
constexpr std::size_t kSmallStack = 256 * 1024;

// Result and order are checked after the thread is joined.
TEST(KeyedSort, KillerInputSortsOnASmallStack) {
  // Both parts are killers; 20000 plain frames need far more than 256 KiB.
  const int n = 40000;
  // Matches the reference split point: m = 19999.
  const int m = (n - 1) / 2;
  // The first part holds keys 0..19998 in killer order.
  std::vector<int32_t> keys = middle_pivot_killer(m, 0);
  // The second part holds keys 19999..39999, offset by m so the whole array is a permutation of
  // 0..n-1.
  std::vector<int32_t> second = middle_pivot_killer(n - m, m);
  keys.insert(keys.end(), second.begin(), second.end());
  // Companions equal to the keys, so after the sort both must equal their index.
  std::vector<int32_t> comp = keys;
  int result = 0;
  // The lambda writes the result into a local the test reads after the join.
  run_on_small_stack(kSmallStack, [&] { result = sort_int_keys(keys.data(), comp.data(), n); });
  ASSERT_EQ(result, 1);
  for (int k = 0; k < n; ++k) {
    ASSERT_EQ(keys[k], k);
    ASSERT_EQ(comp[k], k);
  }
}

// Four one-million-key patterns, each sorted as scalar keys and as triples on the same small-stack
// thread.
TEST(KeyedSort, MillionKeysInEveryOrderSortOnASmallStack) {
  std::mt19937 rng(17);
  const int n = 1000000;
  for (Pattern pattern : {Pattern::kSorted, Pattern::kReversed, Pattern::kOrganPipe, Pattern::kAllEqual}) {
    std::vector<int32_t> keys = make_ints(pattern, n, rng);
    std::vector<int32_t> triples(static_cast<std::size_t>(n) * 3);
    // All three components equal the scalar key, so the sorted triples must carry the sorted
    // scalar keys in their first component.
    for (int k = 0; k < n; ++k) triples[3 * k] = triples[3 * k + 1] = triples[3 * k + 2] = keys[k];
    std::vector<int32_t> comp = iota_companions(n), tcomp = comp;
    int result = 0, tresult = 0;
    run_on_small_stack(kSmallStack, [&] {
      result = sort_int_keys(keys.data(), comp.data(), n);
      tresult = sort_int_triples(triples.data(), tcomp.data(), n);
    });
    ASSERT_EQ(result, 1);
    ASSERT_EQ(tresult, 1);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    // Only the first component is compared; the others hold the same value.
    for (int k = 0; k < n; ++k) ASSERT_EQ(triples[3 * k], keys[k]);
  }
}

#ifndef __SANITIZE_ADDRESS__
// Compiled only when `__SANITIZE_ADDRESS__` is undefined; it needs 80 MB of keys and companions.
TEST(KeyedSort, TenMillionSortedKeysSortOnASmallStack) {
  const int n = 10000000;
  // Each key twice: ties make the sort run in full on sorted input.
  std::vector<int32_t> keys(n), comp(n);
  // 0, 0, 1, 1, ...: sorted with ties.
  for (int k = 0; k < n; ++k) keys[k] = k / 2;
  std::iota(comp.begin(), comp.end(), 0);
  int result = 0;
  // Only the result and ascending keys are checked; the companions' tie order is not.
  run_on_small_stack(kSmallStack, [&] { result = sort_int_keys(keys.data(), comp.data(), n); });
  ASSERT_EQ(result, 1);
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
}
#endif

}  // namespace
}  // namespace qv
