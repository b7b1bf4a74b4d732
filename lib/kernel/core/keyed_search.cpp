/*
 * Bisection searches over ascending arrays. The integer searches compare both ends first, so
 * out-of-range keys and end hits return without bisecting. find_first_int_triple steps back from
 * any match to the first equal triple. One template serves the float and double interval searches.
 */
#include "kernel/core/keyed_search.h"

#include <cstddef>

namespace qv {
namespace {

// Lexicographic three-way comparison of two int triples.
int compare_triples(const int32_t* x, const int32_t* y) {
  for (int k = 0; k < 3; ++k) {
    if (x[k] < y[k]) return -1;
    if (x[k] > y[k]) return 1;
  }
  return 0;
}

template <class T>
int find_interval(T value, const T* c, int n, T* fraction) {
  *fraction = 0;
  if (n < 2) return -1;
  // The negated test also rejects a NaN value, because every comparison with NaN is false.
  if (!(value >= c[0]) || value > c[n - 1]) return -1;
  // Every step keeps value >= c[lo] and value <= c[hi + 1], whatever the
  // order of the coordinates inside, so the bisection ends within bounds.
  int lo = 0;
  int hi = n - 2;
  int mid;
  for (;;) {
    mid = lo + (hi - lo) / 2;
    // With c = {0, 1, 2, 3} and value 2.5: mid 1 moves lo to 2, then mid 2 stops, so the interval
    // is 2 and the fraction is 0.5.
    if (value > c[mid + 1]) {
      lo = mid + 1;
    } else if (value < c[mid]) {
      hi = mid;
    } else {
      break;
    }
  }
  // An interval of NaN or equal coordinates has no fraction.
  if (!(c[mid] < c[mid + 1])) return -1;
  *fraction = (value - c[mid]) / (c[mid + 1] - c[mid]);
  return mid;
}

}  // namespace

// With keys {1, 3, 5, 7, 9} and key 4: mid 2 sets hi 1, mid 0 sets lo 1, mid 1 sets lo 2, and the
// loop ends with keys[1] != 4, giving -1.
int find_int_key(int32_t key, const int32_t* keys, int n) {
  if (n <= 0) return -1;
  if (key == keys[0]) return 0;
  if (key < keys[0]) return -1;
  if (key == keys[n - 1]) return n - 1;
  if (key > keys[n - 1]) return -1;
  int lo = 0;
  int hi = n - 1;
  int mid;
  do {
    mid = lo + (hi - lo) / 2;
    if (keys[mid] < key) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  } while (keys[mid] != key && hi >= lo);
  // The loop may end on an empty range rather than a match, so the last probe is checked again.
  return keys[mid] == key ? mid : -1;
}

int find_int_triple(const int32_t* key, const int32_t* triples, int n) {
  if (n <= 0) return -1;
  // The cast comes before the multiply, so (n - 1) * 3 is computed in ptrdiff_t and cannot
  // overflow int.
  const int32_t* last = triples + static_cast<std::ptrdiff_t>(n - 1) * 3;
  const int to_first = compare_triples(key, triples);
  const int to_last = compare_triples(key, last);
  if (to_first < 0 || to_last > 0) return -1;
  if (to_first == 0) return 0;
  if (to_last == 0) return n - 1;
  int lo = 0;
  int hi = n - 1;
  int mid;
  int order;
  do {
    mid = lo + (hi - lo) / 2;
    order = compare_triples(triples + static_cast<std::ptrdiff_t>(mid) * 3, key);
    if (order >= 0) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  } while (order != 0 && hi >= lo);
  return order == 0 ? mid : -1;
}

int find_first_int_triple(const int32_t* key, const int32_t* triples, int n) {
  int found = find_int_triple(key, triples, n);
  // This walks back one triple at a time, so the cost grows with the number of equal triples.
  while (found > 0 && compare_triples(triples + static_cast<std::ptrdiff_t>(found - 1) * 3, key) == 0) {
    --found;
  }
  return found;
}

int locate_float_key(const float* value, const float* keys, int n) {
  if (n <= 0) return -1;
  const float v = *value;
  // This also sends a NaN value to index 0.
  if (!(v > keys[0])) return 0;
  if (v >= keys[n - 1]) return n - 1;
  int lo = 0;
  int hi = n - 1;
  int mid;
  do {
    mid = lo + (hi - lo) / 2;
    if (keys[mid] >= v) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  } while (keys[mid] != v && hi > lo);
  return mid;
}

// The value is dereferenced here and the shared template does the search.
int find_float_interval(const float* value, const float* coordinates, int n, float* fraction) {
  return find_interval(*value, coordinates, n, fraction);
}

int find_float_interval_d(const double* value, const double* coordinates, int n, double* fraction) {
  return find_interval(*value, coordinates, n, fraction);
}

}  // namespace qv
