// In-place sorts of packed key arrays that carry a companion int array along.
//
// Each sort splits the array into a first part (elements 0..m-1, m = (n-1)/2
// but at least 1) and a second part, quicksorts both, and merges them. The
// resulting order of equal keys is part of the interface (mesh node numbering
// depends on it):
//   - scalar keys (ints, floats): on equal keys the first part's element
//     comes first;
//   - tuple keys (int pairs, int triples, float triples): on a full tie the
//     second part's element comes first.
// Never replace these with a library sort where the order of ties matters.
//
// Every move of a key moves its companion, so (key, companion) pairs are kept.
// Sorts return 1 when sorted (also for n <= 0, which has nothing to sort) and
// -1 when scratch memory (about n/2 keys and companions) is not available or
// the arguments are invalid; the arrays are then unchanged. The scratch area
// is kept by the calling thread for its next sort, up to 128 MiB. A large
// sort quicksorts its two parts side by side and splits long ranges between
// further threads (work_threads.h); the order is the same on any number.
#pragma once

#include <cstdint>

#include "kernel/core/records.h"

namespace qv {

// Sorts n points by the coordinates named in axis_order (three of 0 = x,
// 1 = y, 2 = z: compared first, then the tie-breakers; {2, 1, 0} sorts by z,
// y, x). points[n], companions[n]. 1, or -1 (no memory, an axis not 0..2).
int sort_float_triples(Point3fData* points, int32_t* companions, int n, const int axis_order[3]);

// Sorts n floats ascending; companions[n]. 1, or -1 when out of memory.
int sort_float_keys(float* keys, int32_t* companions, int n);

// Sorts n int triples (triples holds 3n ints) lexicographically in stored
// component order; companions[n]. 1, or -1 when out of memory.
int sort_int_triples(int32_t* triples, int32_t* companions, int n);

// Prepares n int triples (as sort_int_triples takes them) for looking up
// only the `wanted` triples (wanted_count of them, 3 ints each, any order):
// the same split and quicksorts as sort_int_triples, except that ranges
// holding none of the wanted triples stay unsorted, and no merge. Much
// cheaper when few distinct triples are wanted. Look up with
// find_int_triple_runs. 1, or -1 when out of memory or wanted is null.
int sort_int_triples_toward(int32_t* triples, int32_t* companions, int n, const int32_t* wanted,
                            int wanted_count);

// The elements equal to `key` (one of the wanted triples) after
// sort_int_triples_toward, as two runs of positions: run 0 then run 1 list
// them in the order that sort_int_triples would have left them in (which is
// the order a walk from find_first_int_triple meets them). A run that holds
// none has count 0.
struct IntTripleRuns {
  int first[2];
  int count[2];
};
IntTripleRuns find_int_triple_runs(const int32_t* key, const int32_t* triples, int n);

// Sorts n int pairs (pairs holds 2n ints) lexicographically; companions[n].
// 1, or -1 when out of memory.
int sort_int_pairs(int32_t* pairs, int32_t* companions, int n);

// Sorts n ints ascending; companions[n]. 1, or -1 when out of memory.
int sort_int_keys(int32_t* keys, int32_t* companions, int n);

// The quicksort step of the sorts above over elements lo..hi (inclusive;
// an empty range is left as it is): middle pivot taken by value, Hoare
// partition, then both sides. Element indices are as in the sorts (a triple
// is one element). Stack depth stays O(log n) whatever the input.
// An axis_order entry outside 0..2 leaves the arrays as they are.
void quicksort_float_triples(Point3fData* points, int32_t* companions, int lo, int hi,
                             const int axis_order[3]);
void quicksort_float_keys(float* keys, int32_t* companions, int lo, int hi);
void quicksort_int_triples(int32_t* triples, int32_t* companions, int lo, int hi);
void quicksort_int_pairs(int32_t* pairs, int32_t* companions, int lo, int hi);
void quicksort_int_keys(int32_t* keys, int32_t* companions, int lo, int hi);

}  // namespace qv
