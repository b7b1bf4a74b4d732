// The arrays that component readers allocate inside plain records: checked
// allocation, release, and reading or writing by item type.
#pragma once

#include <cstdint>
#include <new>

#include "platform/files/binary_io.h"
#include "platform/last_error.h"
#include "platform/memory/large_arrays.h"

namespace qv {

// Allocates `count` zeroed items for an array that a reader fills; a count of
// 0 gives null. False (and `out` null) for a negative count or when the
// memory is not there. The caller has checked the count against the file
// with BinaryReader::fits.
template <typename T>
bool allocate_items(T*& out, int64_t count) {
  out = nullptr;
  if (count <= 0) return count == 0;
  out = new (std::nothrow) T[static_cast<std::size_t>(count)]();
  if (!out) set_last_error("out of memory");
  return out != nullptr;
}

// allocate_items for an array the caller reads whole right away: the items
// are left unset (new_unset_array), since zeroing a large array before it is
// overwritten costs as much as reading it.
template <typename T>
bool allocate_unset_items(T*& out, int64_t count) {
  out = nullptr;
  if (count <= 0) return count == 0;
  out = new_unset_array<T>(static_cast<std::size_t>(count));
  if (!out) set_last_error("out of memory");
  return out != nullptr;
}

// Frees an array made by allocate_items and clears the pointer.
template <typename T>
void release_items(T*& items) {
  delete[] items;
  items = nullptr;
}

// Reads or writes `n` items of an array by its item type.
inline void read_items(BinaryReader& file, uint8_t* out, std::size_t n) { file.bytes(out, n); }
inline void read_items(BinaryReader& file, int32_t* out, std::size_t n) { file.i32s(out, n); }
inline void read_items(BinaryReader& file, float* out, std::size_t n) { file.f32s(out, n); }
inline void read_items(BinaryReader& file, double* out, std::size_t n) { file.f64s(out, n); }
inline void write_items(BinaryWriter& file, const uint8_t* in, std::size_t n) { file.bytes(in, n); }
inline void write_items(BinaryWriter& file, const int32_t* in, std::size_t n) { file.i32s(in, n); }
inline void write_items(BinaryWriter& file, const float* in, std::size_t n) { file.f32s(in, n); }
inline void write_items(BinaryWriter& file, const double* in, std::size_t n) { file.f64s(in, n); }

}  // namespace qv
