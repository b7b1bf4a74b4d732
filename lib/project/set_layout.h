// The ".set" file layout as data: one entry per field, in file order, with
// its file offset, element type and count and where it lives in SetData.
// The reader and the writer both walk this one table, so the file order and
// the record cannot drift apart; set_layout.cpp checks at compile time that
// the offsets are contiguous from 8 (after the magic) to 1680.
#pragma once

#include <cstdint>
#include <span>

#include "project/set_file.h"

namespace qv {

enum class SetFieldType : uint8_t { Int32, Float64 };

struct SetField {
  const char* name;   // the SetData member's name
  int32_t offset;     // byte offset in the file
  SetFieldType type;
  int32_t count;      // elements (1 for a scalar)
  void* (*at)(SetData&);                     // the member in a record
  const void* (*at_const)(const SetData&);

  constexpr int32_t bytes() const { return count * (type == SetFieldType::Int32 ? 4 : 8); }
};

inline constexpr int32_t kSetFileBytes = 1680;
inline constexpr int32_t kSetFieldCount = 159;

// The 159 fields in file order (the magic at offset 0 is not listed).
std::span<const SetField> set_file_layout();

}  // namespace qv
