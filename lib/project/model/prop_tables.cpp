/*
 * Moves the named value tables of a ".prop" between memory and a binary file, and frees them or
 * skips over them. The two move_table overloads handle a table's id, name length, name and pair
 * count. Each then hands the pairs to move_prop_table_pairs in "r" or "w" mode, so pair_count must
 * be set before that call. read_prop_tables and write_prop_tables loop over an array, and writing
 * checks the whole array with prop_tables_writable before the first byte goes out.
 */
#include "project/model/prop_tables.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "project/record_arrays.h"

namespace qv {
namespace {

// Every table is at least these three int32 fields long, which lets skip_prop_tables bound the
// table count before its loop.
inline constexpr int64_t kTableHeadBytes = 12;  // id, name length, pair count
inline constexpr int64_t kPairBytes = 16;

// Moves one table between memory and the file, the two directions side by
// side: the reader overload allocates and fills, the writer overload writes.
// Result: true when every step succeeded.
bool move_table(PropTableData& table, BinaryReader& file) {
  table.table_id = file.i32();
  table.name_length = file.i32();
  // The name length is checked against the bytes left before anything is allocated; a length of 0
  // leaves name null and reads no bytes.
  if (!file.fits(table.name_length, 1) || !allocate_items(table.name, table.name_length)) return false;
  file.bytes(table.name, static_cast<std::size_t>(table.name_length));
  table.pair_count = file.i32();
  // Read here because move_prop_table_pairs sizes the pair array from it.
  return move_prop_table_pairs(table, &file, "r") == 1;
}

bool move_table(const PropTableData& table, BinaryWriter& file) {
  file.i32(table.table_id);
  file.i32(table.name_length);
  file.bytes(table.name, static_cast<std::size_t>(table.name_length));
  file.i32(table.pair_count);
  // Writing leaves the table as it is.
  return move_prop_table_pairs(const_cast<PropTableData&>(table), &file, "w") == 1;
}

}  // namespace

int move_prop_table_pairs(PropTableData& table, PropTableFile file, const char* mode) {
  const std::string_view direction = mode ? mode : "";
  // A negative count gives 0 values here so it cannot wrap to a huge size_t; each branch still
  // rejects it. Example: pair_count 3 gives 6 doubles.
  const std::size_t values = 2 * static_cast<std::size_t>(std::max(table.pair_count, 0));
  // The mode and the variant's alternative must agree; "r" with a writer or "w" with a reader
  // falls through to the error below.
  if (direction == "r" && std::holds_alternative<BinaryReader*>(file)) {
    BinaryReader& in = *std::get<BinaryReader*>(file);
    // The count is checked as 16-byte pairs against the bytes left before allocating, and it is
    // doubled in int64 so that 2 x count cannot overflow int32.
    if (!in.fits(table.pair_count, kPairBytes) || !allocate_items(table.pairs, 2 * int64_t{table.pair_count}))
      return -1;
    in.f64s(table.pairs, values);
    return in.ok() ? 1 : -1;
  }
  if (direction == "w" && std::holds_alternative<BinaryWriter*>(file)) {
    if (table.pair_count < 0 || (table.pair_count > 0 && !table.pairs)) return -1;
    BinaryWriter& out = *std::get<BinaryWriter*>(file);
    out.f64s(table.pairs, values);
    return out.ok() ? 1 : -1;
  }
  set_last_error("no table transfer in the direction \"" + std::string(direction) + "\"");
  return -1;
}

void init_prop_table(PropTableData& table) { table = PropTableData{}; }

// Through allocate_items, a count of 0 gives null with result 1.
int alloc_prop_tables(int64_t count, PropTableData*& out) {
  // Value-initialised tables are cleared tables.
  return allocate_items(out, count) ? 1 : -1;
}

void free_prop_table(PropTableData& table) {
  release_items(table.name);
  release_items(table.pairs);
  // Clearing after the release resets the counts too, so a freed table reads as empty.
  init_prop_table(table);
}

void free_prop_tables(int64_t count, PropTableData*& tables) {
  if (!tables) return;
  for (int64_t i = 0; i < count; ++i) free_prop_table(tables[i]);
  release_items(tables);
}

int read_prop_tables(int64_t count, PropTableData* out, BinaryReader& file) {
  if (count < 0 || (count > 0 && !out)) return -1;
  for (int64_t i = 0; i < count; ++i)
    if (!move_table(out[i], file)) return -1;
  return 1;
}

bool prop_tables_writable(int64_t count, const PropTableData* tables) {
  if (count < 0 || (count > 0 && !tables)) return false;
  for (int64_t i = 0; i < count; ++i) {
    const PropTableData& t = tables[i];
    if (t.name_length < 0 || t.pair_count < 0 || (t.name_length > 0 && !t.name) || (t.pair_count > 0 && !t.pairs))
      return false;
  }
  return true;
}

int write_prop_tables(int64_t count, const PropTableData* tables, BinaryWriter& file) {
  if (!prop_tables_writable(count, tables)) return -1;
  for (int64_t i = 0; i < count; ++i)
    if (!move_table(tables[i], file)) return -1;
  return 1;
}

int skip_prop_tables(int64_t count, BinaryReader& file) {
  // A count too large for its 12-byte heads fails here, before the loop starts.
  if (!file.fits(count, kTableHeadBytes)) return -1;
  for (int64_t i = 0; i < count && file.ok(); ++i) {
    file.i32();  // table_id
    int32_t name_length = file.i32();
    if (!file.fits(name_length, 1)) return -1;
    file.skip(name_length);
    int32_t pair_count = file.i32();
    if (!file.fits(pair_count, kPairBytes)) return -1;
    // kPairBytes is int64, so the product is taken in 64 bits.
    file.skip(kPairBytes * pair_count);
  }
  return file.ok() ? 1 : -1;
}

}  // namespace qv
