// The phantom calibration file (".phan", magic "PHN6.2"): a header of sizes,
// two counted lists and a table of one entry per pair of list items, then
// closing values. Every field is carried through reading and writing as it
// stands.
//
// File layout (little-endian, no padding), a = count_a, b = count_b,
// n = a b entries when that product is positive, else none:
//   char[8] magic; int32 phan_kind, phan_dims[3], count_a;
//   int32[a] list_a (when a > 0); int32 count_b; float64[b] list_b (b > 0)
//   n entries, entry by entry: int32 first, pair[2], second; float64 value;
//     int32 last                                              (28 bytes each)
//   float64 range_a[2], range_b[2], value_a, value_b; int32 pair_c[2],
//     value_c                                                       (60 bytes)
// The file is 92 + 4 a + 8 b + 28 n bytes (lists of counts below 1 absent).
#pragma once

#include <cstdint>
#include <string>

#include "project/magics.h"

namespace qv {

// The table's entries lie in five parallel arrays in file order; the reader
// allocates the seven arrays and free_phan_data releases them.
struct PhanData {
  char magic[8];  // "PHN6.2" and two NUL bytes
  int32_t phan_kind;
  int32_t phan_dims[3];  // all three nonzero in a valid file
  int32_t count_a;
  int32_t* list_a;  // [count_a]
  int32_t count_b;
  double* list_b;         // [count_b]
  int32_t* entry_first;   // [n]
  int32_t* entry_pair;    // [2 n]
  int32_t* entry_second;  // [n]
  double* entry_value;    // [n]
  int32_t* entry_last;    // [n]
  double range_a[2];
  double range_b[2];
  double value_a;
  double value_b;
  int32_t pair_c[2];
  int32_t value_c;
};

// Entries of the table of a record: count_a count_b when positive, else 0.
int64_t phan_entry_count(const PhanData& data);

// Reads a ".phan" (found without regard to case) into `data`, cleared first
// (all seven arrays null); a list or table with no items stays null.
// Result: 1 read; 0 the file cannot be opened; -1 another magic (first six
// characters), a count the file cannot hold, a short read or no memory (the
// record then holds no arrays).
int read_phan_file(const std::string& path, PhanData& data);

// Writes `data` with its own magic as a ".phan" (atomic replace).
// Result: 1 written; 0 the file cannot be created; -1 a write failed or an
// array is missing for a positive count (the old file is then left as it was).
int write_phan_file(const std::string& path, const PhanData& data);

// Sets `flag` to 1 when the file's magic, phan_kind and phan_dims read
// completely, the magic is "PHN6.2" (first six characters) and all three
// phan_dims are nonzero; to 0 otherwise, a missing file included.
void probe_phan_file(const std::string& path, int& flag);

// Frees the seven arrays that are not null and nulls them.
void free_phan_data(PhanData& data);

}  // namespace qv
