#include "kernel/core/keyed_sort.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "kernel/core/keyed_search.h"
#include "platform/memory/large_arrays.h"
#include "platform/threads/thread_slot.h"
#include "platform/threads/work_threads.h"

namespace qv {
namespace {

// An int in an unsigned form of the same order, and back.
inline uint32_t biased(int32_t v) { return static_cast<uint32_t>(v) ^ 0x80000000u; }
inline int32_t unbiased(uint64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) ^ 0x80000000u); }

// Each key layout below gives the sort the same small surface: Elem (a key
// by value), get / set / swap by element index, the strict order `less`, and
// `takes_scratch(e, s)`, the merge rule that decides whether the first
// part's scratch element s is written before the second part's element e.

// Scalar keys: on equal keys the first part (scratch) goes first.
template <class T>
struct ScalarKeys {
  using Elem = T;
  static constexpr int kStride = 1;
  static constexpr bool kTotalOrder = std::is_integral_v<T>;
  static constexpr bool kPacks = std::is_integral_v<T>;
  T* a;
  Elem get(int i) const { return a[i]; }
  void set(int i, Elem e) const { a[i] = e; }
  void swap(int i, int j) const { std::swap(a[i], a[j]); }
  static bool less(Elem x, Elem y) { return x < y; }
  static bool takes_scratch(Elem e, Elem s) { return e >= s; }

  // Int keys only (kPacks; see PackedRecords).
  using Record = uint64_t;
  Record record(int i, const int32_t* companions) const {
    return (uint64_t{biased(a[i])} << 32) | static_cast<uint32_t>(companions[i]);
  }
  static Elem key_of(Record r) { return unbiased(r >> 32); }
  void put(int i, Record r, int32_t* companions) const {
    a[i] = key_of(r);
    companions[i] = static_cast<int32_t>(static_cast<uint32_t>(r));
  }
};

// Int tuples of W components compared in stored order: on a full tie the
// second part goes first. A tuple travels as one unsigned number of the
// same order (each component's sign bit flipped, the first component
// highest): the comparison is most of a sort's time, and one wide compare
// of values held in registers leaves a single branch to mispredict where a
// component walk leaves up to three.
template <int W>
struct IntTuples {
  static_assert(W == 2 || W == 3);
  using Elem = std::conditional_t<W == 2, uint64_t, unsigned __int128>;
  static constexpr int kStride = W;
  static constexpr bool kTotalOrder = true;
  static constexpr bool kPacks = true;
  int32_t* a;

  static Elem pack(const int32_t* t) {
    const uint64_t high = (uint64_t{biased(t[0])} << 32) | biased(t[1]);
    if constexpr (W == 2) {
      return high;
    } else {
      return (Elem{high} << 32) | biased(t[2]);
    }
  }
  static void unpack(Elem e, int32_t* t) {
    if constexpr (W == 3) {
      t[2] = unbiased(static_cast<uint64_t>(e));
      e >>= 32;
    }
    t[0] = unbiased(static_cast<uint64_t>(e >> 32));
    t[1] = unbiased(static_cast<uint64_t>(e));
  }
  Elem get(int i) const { return pack(a + static_cast<std::ptrdiff_t>(i) * W); }
  void set(int i, Elem e) const { unpack(e, a + static_cast<std::ptrdiff_t>(i) * W); }
  void swap(int i, int j) const {
    std::swap_ranges(a + static_cast<std::ptrdiff_t>(i) * W, a + static_cast<std::ptrdiff_t>(i + 1) * W,
                     a + static_cast<std::ptrdiff_t>(j) * W);
  }
  static bool less(Elem x, Elem y) { return x < y; }
  static bool takes_scratch(Elem e, Elem s) { return s < e; }

  using Record = unsigned __int128;
  Record record(int i, const int32_t* companions) const {
    return (Record{get(i)} << 32) | static_cast<uint32_t>(companions[i]);
  }
  static Elem key_of(Record r) { return static_cast<Elem>(r >> 32); }
  void put(int i, Record r, int32_t* companions) const {
    set(i, key_of(r));
    companions[i] = static_cast<int32_t>(static_cast<uint32_t>(r));
  }
};

// Points compared coordinate by coordinate in a caller's axis order; a
// coordinate that is neither smaller nor larger (equal or NaN) passes the
// decision on. Full ties put the second part first.
struct FloatTriples {
  using Elem = Point3fData;
  static constexpr int kStride = 1;
  static constexpr bool kTotalOrder = false;  // NaN compares with nothing
  static constexpr bool kPacks = false;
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

// Int keys and their companions packed into one unsigned number an element:
// the key in the high bits, in the order-keeping form of its layout, the
// companion in the low 32. A range small enough to stay in the cache is
// sorted in this form by the same steps: one stream of records is scanned
// and swapped where the key and companion arrays give two.
template <class Record>
struct PackedRecords {
  using Elem = Record;
  static constexpr bool kCarriesCompanions = true;
  static constexpr bool kPacks = false;  // packed already
  Record* a;
  Elem get(int i) const { return a[i]; }
  void swap(int i, int j) const { std::swap(a[i], a[j]); }
  static bool less(Elem x, Elem y) { return (x >> 32) < (y >> 32); }
};

// Ranges shorter than this are sorted as packed records.
constexpr int kPackedRange = 2048;

template <class Keys>
constexpr bool carries_companions() {
  if constexpr (requires { Keys::kCarriesCompanions; }) {
    return Keys::kCarriesCompanions;
  } else {
    return false;
  }
}

template <class Keys>
void quicksort_packed(const Keys& keys, int32_t* companions, int lo, int hi);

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

template <class Keys>
void swap_elements(const Keys& keys, int32_t* companions, int x, int y) {
  keys.swap(x, y);
  if constexpr (!carries_companions<Keys>()) std::swap(companions[x], companions[y]);
}

// Where a partition leaves lo..hi: lo..j and i..hi are left to sort.
template <class Keys>
struct Partition {
  int i;
  int j;
  typename Keys::Elem pivot;
};

// One Hoare partition of lo..hi (three elements or more) around the middle
// element's key: afterwards every key left of i is <= the pivot and every
// key right of j is >= it.
// The scans need no bounds: on the first pass the pivot's own element stops
// both, and after a swap the element swapped to j (which stopped the scan
// from the left) stops the next scan from the left again, as the one swapped
// to i stops the scan from the right; neither scan can pass lo..hi.
// The scans stop one by one where a key is not less (from the left) or not
// greater (from the right) than the pivot, and the k-th stop of the left
// scan is swapped with the k-th stop of the right scan. While the two scans
// are far apart, those stops are found here a block of kScanBlock keys at a
// time, without a branch per key, and swapped pair by pair in the same
// order: the same swaps. A new block is taken only with a key still
// unscanned between it and the other scan's blocks, so every pair stands
// two or more apart, as it does when the scans swap it. The scans then take
// over where the blocks left them, at the first pending stop or the first
// unscanned key, which is where they would stand.
constexpr int kScanBlock = 64;

template <class Keys>
Partition<Keys> partition_range(const Keys& keys, int32_t* companions, int lo, int hi) {
  const typename Keys::Elem pivot = keys.get(lo + (hi - lo) / 2);
  uint8_t left[kScanBlock], right[kScanBlock];  // offsets of the stops in a block
  int left_count = 0, left_next = 0, right_count = 0, right_next = 0;
  int left_base = lo, right_base = hi;  // the blocks: left_base + offset, right_base - offset
  int unscanned_lo = lo, unscanned_hi = hi;
  for (;;) {
    if (left_next == left_count) {
      if (unscanned_lo + kScanBlock > unscanned_hi) break;
      left_count = left_next = 0;
      for (int k = 0; k < kScanBlock; ++k) {
        left[left_count] = static_cast<uint8_t>(k);
        left_count += !keys.less(keys.get(unscanned_lo + k), pivot);
      }
      left_base = unscanned_lo;
      unscanned_lo += kScanBlock;
    }
    if (right_next == right_count) {
      if (unscanned_lo + kScanBlock > unscanned_hi) break;
      right_count = right_next = 0;
      for (int k = 0; k < kScanBlock; ++k) {
        right[right_count] = static_cast<uint8_t>(k);
        right_count += !keys.less(pivot, keys.get(unscanned_hi - k));
      }
      right_base = unscanned_hi;
      unscanned_hi -= kScanBlock;
    }
    const int pairs = std::min(left_count - left_next, right_count - right_next);
    for (int k = 0; k < pairs; ++k)
      swap_elements(keys, companions, left_base + left[left_next + k], right_base - right[right_next + k]);
    left_next += pairs;
    right_next += pairs;
  }
  int i = left_next < left_count ? left_base + left[left_next] : unscanned_lo;
  int j = right_next < right_count ? right_base - right[right_next] : unscanned_hi;
  do {
    while (keys.less(keys.get(i), pivot)) ++i;
    while (keys.less(pivot, keys.get(j))) --j;
    if (i <= j) {
      swap_elements(keys, companions, i, j);
      ++i;
      --j;
    }
  } while (i <= j);
  return {i, j, pivot};
}

// Partitions, then both sides. The smaller side is sorted by recursion and
// the larger by the loop, so the stack holds at most log2(n) frames; the two
// sides are disjoint, so the order in which they are sorted does not change
// the result.
// Each side's keys lie between bounds known here; `wanted(low, high)` false
// lets a side whose keys lie within [low, high] stay unsorted. Ranges that
// are sorted end exactly as in the full sort, since the steps on one range
// never depend on another.
// A range of two elements is partitioned by its one comparison: the pivot is
// the first, and the pair is swapped unless the first is less (equal keys
// are swapped, as the partition does).
template <class Keys, class Wanted = EveryRange>
void quicksort_range(const Keys& keys, int32_t* companions, int lo, int hi, const Wanted& wanted = {},
                     typename Keys::Elem low = {}, typename Keys::Elem high = {}) {
  while (lo < hi && wanted(low, high)) {
    if constexpr (std::is_same_v<Wanted, EveryRange> && Keys::kPacks) {
      if (hi - lo < kPackedRange) {
        quicksort_packed(keys, companions, lo, hi);
        return;
      }
    }
    if (hi - lo == 1) {
      if (!keys.less(keys.get(lo), keys.get(hi))) swap_elements(keys, companions, lo, hi);
      return;
    }
    const Partition<Keys> step = partition_range(keys, companions, lo, hi);
    if (step.j - lo < hi - step.i) {
      quicksort_range(keys, companions, lo, step.j, wanted, low, step.pivot);
      lo = step.i;
      low = step.pivot;
    } else {
      quicksort_range(keys, companions, step.i, hi, wanted, step.pivot, high);
      hi = step.j;
      high = step.pivot;
    }
  }
}

// quicksort_range over lo..hi (shorter than kPackedRange) of int keys, run
// on the range packed into records on the stack.
template <class Keys>
void quicksort_packed(const Keys& keys, int32_t* companions, int lo, int hi) {
  using Record = typename Keys::Record;
  Record records[kPackedRange];
  const int count = hi - lo + 1;
  for (int k = 0; k < count; ++k) records[k] = keys.record(lo + k, companions);
  quicksort_range(PackedRecords<Record>{records}, nullptr, 0, count - 1);
  for (int k = 0; k < count; ++k) keys.put(lo + k, records[k], companions);
}

// Where the split sorts divide n elements: the first part is 0..m-1.
int split_point(int n) { return std::max((n - 1) / 2, 1); }

// The first part's copy, kept per thread from one sort to the next: the
// system faults fresh pages in and zeroes them one by one, which on a large
// sort costs a good part of the sort itself. An area larger than
// kKeptScratchBytes is given back when its sort is done, so that one huge
// sort does not hold its memory for the rest of the thread's life.
class ScratchArea {
 public:
  static constexpr std::size_t kKeptScratchBytes = std::size_t{128} << 20;

  // At least `bytes` bytes (aligned for any key type), or null when the
  // memory is not there.
  std::byte* reserve(std::size_t bytes) {
    if (bytes > size_) {
      area_.reset();
      size_ = 0;
      area_.reset(new_unset_array<std::byte>(bytes));
      if (!area_) return nullptr;
      size_ = bytes;
    }
    return area_.get();
  }

  void trim() {
    if (size_ > kKeptScratchBytes) {
      area_.reset();
      size_ = 0;
    }
  }

 private:
  std::unique_ptr<std::byte[]> area_;
  std::size_t size_ = 0;
};

// In a slot of each thread's own rather than a thread_local object, whose
// registration with the C library on a thread's first sort ends the process
// when that allocation fails (thread_slot.h).
ThreadSlot<ScratchArea>& scratch_areas() {
  static ThreadSlot<ScratchArea> slot;
  return slot;
}

// Keys of a total order that stand strictly ascending come out of the split
// sort as they are (each partition stops both scans at its pivot, and the
// merge takes the first part whole); keys strictly descending are distinct,
// so the ascending order of them is the only one there is, whatever sort
// makes it. Either way the sort is not needed: true when the keys are in
// their final order, reversed here for the descending case.
template <class Keys>
bool settled_without_sorting(const Keys& keys, int32_t* companions, int n) {
  int k = 1;
  while (k < n && keys.less(keys.get(k - 1), keys.get(k))) ++k;
  if (k == n) return true;
  if (k > 1) return false;
  while (k < n && keys.less(keys.get(k), keys.get(k - 1))) ++k;
  if (k < n) return false;
  for (int lo = 0, hi = n - 1; lo < hi; ++lo, --hi) {
    keys.swap(lo, hi);
    std::swap(companions[lo], companions[hi]);
  }
  return true;
}

// The first part's copy in the scratch area, sorted there and read back by
// the merge. PlainCopy lays it out like the keys, companions beside them;
// PackedCopy (int keys) as packed records, so that the first part is sorted
// as one stream throughout.
template <class Keys>
struct PlainCopy {
  using Stored = std::remove_pointer_t<decltype(Keys::a)>;
  static_assert(alignof(Stored) <= alignof(std::max_align_t) && alignof(int32_t) <= alignof(Stored));
  Keys keys;
  int32_t* companions;

  static std::size_t bytes(int m) { return static_cast<std::size_t>(m) * (Keys::kStride * sizeof(Stored) + sizeof(int32_t)); }
  PlainCopy(std::byte* area, const Keys& from, const int32_t* from_companions, int m) : keys(from) {
    const std::size_t stored_count = static_cast<std::size_t>(m) * Keys::kStride;
    keys.a = reinterpret_cast<Stored*>(area);
    companions = reinterpret_cast<int32_t*>(area + stored_count * sizeof(Stored));
    std::copy_n(from.a, stored_count, keys.a);
    std::copy_n(from_companions, m, companions);
  }
  void sort(int m, int threads) { quicksort_on_threads(keys, companions, 0, m - 1, threads); }
  typename Keys::Elem key(int j) const { return keys.get(j); }
  void write(const Keys& to, int32_t* to_companions, int out, int j) const {
    to.set(out, keys.get(j));
    to_companions[out] = companions[j];
  }
};

template <class Keys>
struct PackedCopy {
  using Record = typename Keys::Record;
  static_assert(alignof(Record) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  Record* records;

  static std::size_t bytes(int m) { return static_cast<std::size_t>(m) * sizeof(Record); }
  PackedCopy(std::byte* area, const Keys& from, const int32_t* from_companions, int m)
      : records(reinterpret_cast<Record*>(area)) {
    for (int k = 0; k < m; ++k) records[k] = from.record(k, from_companions);
  }
  void sort(int m, int threads) { quicksort_on_threads(PackedRecords<Record>{records}, nullptr, 0, m - 1, threads); }
  typename Keys::Elem key(int j) const { return Keys::key_of(records[j]); }
  void write(const Keys& to, int32_t* to_companions, int out, int j) const { to.put(out, records[j], to_companions); }
};

// Sorts with at least this many elements sort their two parts side by side:
// past it a thread's start costs little beside the sort of either part.
constexpr int kSideBySideElements = 1 << 12;
// A range at least this long may be split between threads.
constexpr int kThreadedRange = 1 << 14;
// quicksort_range over lo..hi on up to `threads` threads: the partitions of
// a long range run here, then its two sides run side by side, each with a
// share of the threads in proportion to its length; a side too short to
// share is sorted here and the rest go on with the longer. The ranges and
// their partitions are those of quicksort_range, so the order is the same.
template <class Keys>
void quicksort_on_threads(const Keys& keys, int32_t* companions, int lo, int hi, int threads) {
  while (threads > 1 && hi - lo >= kThreadedRange) {
    const Partition<Keys> step = partition_range(keys, companions, lo, hi);
    const int64_t left = int64_t{step.j} - lo + 1, right = int64_t{hi} - step.i + 1;
    if (std::min(left, right) < kThreadedRange) {
      if (left < right) {
        quicksort_range(keys, companions, lo, step.j);
        lo = step.i;
      } else {
        quicksort_range(keys, companions, step.i, hi);
        hi = step.j;
      }
      continue;
    }
    const int left_threads =
        std::clamp(static_cast<int>((threads * left + (left + right) / 2) / (left + right)), 1, threads - 1);
    run_side_by_side(
        true, [&] { quicksort_on_threads(keys, companions, lo, step.j, left_threads); },
        [&] { quicksort_on_threads(keys, companions, step.i, hi, threads - left_threads); });
    return;
  }
  quicksort_range(keys, companions, lo, hi);
}

// Split, quicksort both parts, merge; see keyed_sort.h for the tie rules.
template <class Keys>
int split_sort_merge(const Keys& keys, int32_t* companions, int n) {
  if (n <= 0) return 1;
  if constexpr (Keys::kTotalOrder) {
    if (settled_without_sorting(keys, companions, n)) return 1;
  }
  const int m = split_point(n);
  using Copy = std::conditional_t<Keys::kPacks, PackedCopy<Keys>, PlainCopy<Keys>>;
  ScratchArea* scratch = scratch_areas().get();
  std::byte* area = scratch ? scratch->reserve(Copy::bytes(m)) : nullptr;
  if (!area) return -1;
  Copy first(area, keys, companions, m);
  // The two parts side by side, the threads shared between them.
  const int threads = n >= kSideBySideElements ? work_threads() : 1;
  const int first_threads = std::max(threads / 2, 1);
  try {
    run_side_by_side(
        threads > 1, [&] { first.sort(m, first_threads); },
        [&] { quicksort_on_threads(keys, companions, m, n - 1, std::max(threads - first_threads, 1)); });
  } catch (const std::bad_alloc&) {
    // The parts were only reordered in place and the first one copied:
    // the keys still hold what they held, in some order.
    scratch->trim();
    return -1;
  }

  int i = m;
  int j = 0;
  while (j < m && i < n) {
    const int out = i + j - m;  // always behind i: no unread element is overwritten
    if (keys.takes_scratch(keys.get(i), first.key(j))) {
      first.write(keys, companions, out, j);
      ++j;
    } else {
      keys.set(out, keys.get(i));
      companions[out] = companions[i];
      ++i;
    }
  }
  for (; j < m; ++j) first.write(keys, companions, i + j - m, j);
  scratch->trim();
  return 1;
}

// Ranges whose key bounds take in one of a sorted list of wanted triples.
struct WantedTriples {
  using Elem = IntTuples<3>::Elem;
  std::vector<Elem> keys;  // ascending, no repeats
  bool operator()(Elem low, Elem high) const {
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
  for (int k = 0; k < wanted_count; ++k) ranges.keys[k] = IntTuples<3>::pack(wanted + 3 * static_cast<std::ptrdiff_t>(k));
  std::sort(ranges.keys.begin(), ranges.keys.end());
  ranges.keys.erase(std::unique(ranges.keys.begin(), ranges.keys.end()), ranges.keys.end());
  constexpr int32_t kLeast = std::numeric_limits<int32_t>::min(), kMost = std::numeric_limits<int32_t>::max();
  const int32_t least[3] = {kLeast, kLeast, kLeast}, most[3] = {kMost, kMost, kMost};
  const auto low = IntTuples<3>::pack(least), high = IntTuples<3>::pack(most);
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
