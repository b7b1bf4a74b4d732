// Bisection searches over ascending packed arrays (as left by keyed_sort.h).
// Each tests the two ends before bisecting and allocates nothing. n is the
// element count; n <= 0 always answers -1.
#pragma once

#include <cstdint>

namespace qv {

// Index of an int equal to `key` in ascending keys[n], or -1. Among equal
// keys any one may come back (callers needing the first step back).
int find_int_key(int32_t key, const int32_t* keys, int n);

// Index of a triple equal to key[3] in the lexicographically ascending
// triples (3n ints), or -1. Among equal triples any one may come back.
int find_int_triple(const int32_t* key, const int32_t* triples, int n);

// As find_int_triple, but the index of the first of the equal triples.
int find_first_int_triple(const int32_t* key, const int32_t* triples, int n);

// A position in 0..n-1 next to where *value belongs in ascending keys[n]:
// 0 when the value is not above keys[0], n-1 when it is at least keys[n-1],
// else the last index probed by bisection (near, not always the floor).
// -1 only when n <= 0.
int locate_float_key(const float* value, const float* keys, int n);

// The interval i (0..n-2) of strictly ascending coordinates[n] that holds
// *value, with *fraction = (value - c[i]) / (c[i+1] - c[i]) in 0..1. -1 with
// *fraction 0 when n < 2, the value lies outside [c[0], c[n-1]] or is NaN,
// or the bisection meets coordinates that are NaN or not ascending.
int find_float_interval(const float* value, const float* coordinates, int n, float* fraction);

// The same in double precision throughout.
int find_float_interval_d(const double* value, const double* coordinates, int n, double* fraction);

}  // namespace qv
