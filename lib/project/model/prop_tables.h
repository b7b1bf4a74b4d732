// The named value tables of a ".prop": each an identifier, a name of opaque
// bytes (never transcoded, not NUL-terminated) and (x, y) float64 pairs.
// In the file a table is int32 table_id, int32 name_length, the name's
// bytes, int32 pair_count and the pairs: 12 + name_length + 16 pair_count
// bytes.
#pragma once

#include <cstdint>
#include <variant>

#include "platform/files/binary_io.h"

namespace qv {

struct PropTableData {
  int32_t table_id = 0;
  int32_t name_length = 0;
  uint8_t* name = nullptr;  // [name_length], null when empty
  int32_t pair_count = 0;
  double* pairs = nullptr;  // [2 pair_count]: x0, y0, x1, y1, ...; null when empty
};

// An open ".prop" in one direction: read from, or written to.
using PropTableFile = std::variant<BinaryReader*, BinaryWriter*>;

// Moves the pairs of `table` between memory and `file` in the direction
// `mode` names: "r" sizes `pairs` for `pair_count` pairs (checked against
// the bytes left) and reads them; "w" writes them. The pair count itself
// travels with the rest of the table.
// Result: 1; -1 another mode, a file of the other direction, a negative or
// oversized count, no memory, or a short read or failed write.
int move_prop_table_pairs(PropTableData& table, PropTableFile file, const char* mode);

// Clears a table: counts 0, pointers null (frees nothing).
void init_prop_table(PropTableData& table);

// Allocates `count` cleared tables into `out`; a count of 0 gives null.
// Result: 1; -1 a negative count or no memory (`out` null).
int alloc_prop_tables(int64_t count, PropTableData*& out);

// Frees a table's name and pairs and clears it.
void free_prop_table(PropTableData& table);

// Frees `count` tables and the array that holds them; `tables` becomes null.
void free_prop_tables(int64_t count, PropTableData*& tables);

// Reads `count` tables into the cleared array `out` from the reader's
// position; each name and pair count is checked against the bytes left.
// Result: 1; -1 a short read, a negative or oversized count or no memory
// (what was allocated stays in `out` for free_prop_tables).
int read_prop_tables(int64_t count, PropTableData* out, BinaryReader& file);

// True when `count` tables can be written: no negative count and every name
// and pair array that a positive count asks for is there.
bool prop_tables_writable(int64_t count, const PropTableData* tables);

// Writes `count` tables at the writer's position.
// Result: 1; -1 a failed write or tables that are not writable (then
// nothing is written).
int write_prop_tables(int64_t count, const PropTableData* tables, BinaryWriter& file);

// Seeks over `count` tables by their stored sizes without keeping them.
// Result: 1; -1 a short read or a negative size.
int skip_prop_tables(int64_t count, BinaryReader& file);

}  // namespace qv
