#include "project/model/prop_file.h"

#include <cstring>

#include "project/component_io.h"
#include "project/record_arrays.h"

namespace qv {
namespace {

// Bytes per item of each element block in the file (parts 2-4 and 6).
inline constexpr int64_t kSolidHeadBytes = 25;  // solid_bytes + six 4-byte arrays
inline constexpr int64_t kShellHeadBytes = 28;  // seven 4-byte arrays
inline constexpr int64_t kSetABytes = 20;       // set_a_prop, set_a_prop3 (3), set_a_prop_c
inline constexpr int64_t kSetBBytes = 8;
inline constexpr int64_t kPairBytes = 8;
inline constexpr int64_t kTailBytes = 24;       // six 4-byte arrays, solid or shell
inline constexpr int64_t kTableMinBytes = 12;
// The oldest legacy element part keeps each element's values together.
inline constexpr int64_t kLegacySolidBytes = 49;
inline constexpr int64_t kLegacyShellBytes = 52;

// The element arrays of parts 2-4 in file order, each with its item count;
// `fn` (array pointer by reference, count) runs on each. P is PropData,
// const when writing.
template <typename P, typename Fn>
void head_arrays(P& p, Fn&& fn) {
  const int64_t s = p.solid_count, h = p.shell_count, a = p.set_a_count;
  fn(p.solid_bytes, s);
  fn(p.solid_young, s);
  fn(p.solid_prop_b, s);
  fn(p.solid_prop_c, s);
  fn(p.solid_prop_d, s);
  fn(p.solid_prop_e, s);
  fn(p.solid_density, s);
  fn(p.shell_young, h);
  fn(p.shell_prop_b, h);
  fn(p.shell_prop_c, h);
  fn(p.shell_prop_d, h);
  fn(p.shell_prop_e, h);
  fn(p.shell_density, h);
  fn(p.shell_prop_g, h);
  fn(p.set_a_prop, a);
  fn(p.set_a_prop3, 3 * a);
  fn(p.set_a_prop_c, a);
  fn(p.set_b_prop_a, int64_t{p.set_b_count});
  fn(p.set_b_prop_b, int64_t{p.set_b_count});
  fn(p.pair_prop_a, int64_t{p.surface_pair_count});
  fn(p.pair_prop_b, int64_t{p.surface_pair_count});
}

// The element arrays of part 6 (after the named tables), likewise.
template <typename P, typename Fn>
void tail_arrays(P& p, Fn&& fn) {
  const int64_t s = p.solid_count, h = p.shell_count;
  fn(p.solid_yield_criterion, s);
  fn(p.solid_tensile_release, s);
  fn(p.solid_compressive_release, s);
  fn(p.solid_crush_strain, s);
  fn(p.solid_prop_k, s);
  fn(p.solid_prop_l, s);
  fn(p.shell_yield_criterion, h);
  fn(p.shell_tensile_release, h);
  fn(p.shell_compressive_release, h);
  fn(p.shell_crush_strain, h);
  fn(p.shell_prop_l, h);
  fn(p.shell_prop_m, h);
}


// Allocates and reads each array of a block; the reader fails on a count the
// file cannot hold or on missing memory.
template <typename Block>
void read_block(BinaryReader& file, PropData& data, Block block) {
  block(data, [&file](auto*& items, int64_t count) {
    if (!file.fits(count, sizeof *items)) return;
    if (!allocate_unset_items(items, count)) return file.fail();
    read_items(file, items, static_cast<std::size_t>(count));
  });
}

template <typename Block>
void write_block(BinaryWriter& file, const PropData& data, Block block) {
  block(data, [&file](const auto* items, int64_t count) {
    write_items(file, items, static_cast<std::size_t>(count));
  });
}

inline constexpr auto kHead = [](auto& p, auto&& fn) { head_arrays(p, fn); };
inline constexpr auto kTail = [](auto& p, auto&& fn) { tail_arrays(p, fn); };

// True when no count that sizes an array or a table is negative.
bool counts_usable(const PropData& h) {
  return h.solid_count >= 0 && h.shell_count >= 0 && h.set_a_count >= 0 && h.set_b_count >= 0 &&
         h.surface_pair_count >= 0 && h.table_count >= 0;
}

// True when every count is usable and every array a positive count asks for
// is there, so a writer never reads through a null pointer. Checked before a
// file is opened: a record that cannot be written whole is never half
// written.
bool holds_its_arrays(const PropData& data) {
  if (!counts_usable(data)) return false;
  bool complete = true;
  auto check = [&complete](const auto* items, int64_t count) {
    if (count > 0 && !items) complete = false;
  };
  head_arrays(data, check);
  tail_arrays(data, check);
  return complete;
}

// Bytes of parts 2-4 and of part 6 with the given counts.
int64_t head_bytes(const PropData& h) {
  return kSolidHeadBytes * h.solid_count + kShellHeadBytes * h.shell_count + kSetABytes * h.set_a_count +
         kSetBBytes * h.set_b_count + kPairBytes * h.surface_pair_count;
}

int64_t tail_bytes(const PropData& h) { return kTailBytes * (int64_t{h.solid_count} + h.shell_count); }

// Reads the magic and the counts of either header (`table_count` only when
// `with_tables`, else 0). True when they were there and none is negative.
bool read_counts(BinaryReader& file, PropData& h, bool with_tables) {
  file.bytes(h.magic, sizeof h.magic);
  h.solid_count = file.i32();
  h.count_c = file.i32();
  h.shell_count = file.i32();
  h.set_a_count = file.i32();
  h.set_b_count = file.i32();
  h.surface_pair_count = file.i32();
  h.table_count = with_tables ? file.i32() : 0;
  return file.ok() && counts_usable(h);
}

// Reads and checks a current header: magic, S at least 1, no negative count,
// and element arrays and tables that the rest of the file can hold.
bool read_header(BinaryReader& file, PropData& h) {
  if (!read_counts(file, h, true) || std::memcmp(h.magic, kPropMagic, 6) != 0 || h.solid_count < 1)
    return false;
  return file.fits(head_bytes(h) + tail_bytes(h) + kTableMinBytes * h.table_count, 1);
}

void write_header(BinaryWriter& file, const PropData& data, const char* magic, bool with_tables) {
  file.bytes(magic, sizeof data.magic);
  file.i32(data.solid_count);
  file.i32(data.count_c);
  file.i32(data.shell_count);
  file.i32(data.set_a_count);
  file.i32(data.set_b_count);
  file.i32(data.surface_pair_count);
  if (with_tables) file.i32(data.table_count);
}

// The material section of an old file with its legacy records, held for
// copying into the new file.
struct OldMaterialSection {
  PropMaterialData materials{};
  int32_t legacy_count = 0;
  uint8_t* legacy = nullptr;  // legacy_count records of 48 bytes, as stored

  ~OldMaterialSection() {
    free_prop_materials(materials);
    release_items(legacy);
  }

  // True when the section and its legacy records were read whole.
  bool read(BinaryReader& file) {
    if (read_prop_material_section(file, materials) != 1) return false;
    legacy_count = file.i32();
    if (!file.fits(legacy_count, kPropLegacyRecordBytes)) return false;
    if (!allocate_items(legacy, legacy_count * kPropLegacyRecordBytes)) return false;
    file.bytes(legacy, static_cast<std::size_t>(legacy_count * kPropLegacyRecordBytes));
    return file.ok();
  }

  void write(BinaryWriter& file) const {
    write_prop_material_section(file, materials);
    file.i32(legacy_count);
    file.bytes(legacy, static_cast<std::size_t>(legacy_count * kPropLegacyRecordBytes));
  }
};

}  // namespace

int read_prop_file(const std::string& path, PropData& data) {
  data = PropData{};
  BinaryReader file(resolve_path(path));
  if (!file.is_open()) return 0;
  bool ok = read_header(file, data);
  if (ok) {
    read_block(file, data, kHead);
    ok = file.ok() && alloc_prop_tables(data.table_count, data.tables) == 1 &&
         read_prop_tables(data.table_count, data.tables, file) == 1;
  }
  if (ok) {
    read_block(file, data, kTail);
    ok = file.ok();
  }
  if (ok) return 1;
  free_prop_data(data);
  return -1;
}

int read_prop_materials(const std::string& path, PropMaterialData& materials) {
  init_prop_materials(materials);
  BinaryReader file(resolve_path(path));
  if (!file.is_open()) return 0;
  PropData h;
  if (!read_header(file, h)) return -1;
  file.skip(head_bytes(h));
  if (skip_prop_tables(h.table_count, file) != 1) return -1;
  file.skip(tail_bytes(h));
  if (!file.ok()) return -1;
  return read_prop_material_section(file, materials);
}

int write_prop_file(const std::string& path, const PropData& data, const PropMaterialData& materials) {
  if (!holds_its_arrays(data) || !prop_tables_writable(data.table_count, data.tables) ||
      !prop_materials_writable(materials))
    return -1;
  return write_component_file(path, [&](BinaryWriter& file) {
    write_header(file, data, data.magic, true);
    write_block(file, data, kHead);
    write_prop_tables(data.table_count, data.tables, file);
    write_block(file, data, kTail);
    write_prop_material_section(file, materials);
    file.i32(0);  // no legacy records
  });
}

int rewrite_prop_file(const std::string& old_path, const std::string& new_path, const PropData& data) {
  BinaryReader file(resolve_path(old_path));
  if (!file.is_open()) return 0;
  PropData old;
  if (!read_counts(file, old, false)) return -1;  // the legacy magic is not checked
  file.skip(kLegacySolidBytes * old.solid_count + kLegacyShellBytes * old.shell_count +
            kSetABytes * old.set_a_count + kSetBBytes * old.set_b_count +
            kPairBytes * old.surface_pair_count);
  OldMaterialSection section;
  if (!file.ok() || !section.read(file) || !holds_its_arrays(data)) return -1;

  char magic[sizeof data.magic] = {};
  std::memcpy(magic, kPropMagic, std::strlen(kPropMagic));
  return write_component_file(new_path, [&](BinaryWriter& out) {
    write_header(out, data, magic, false);
    write_block(out, data, kHead);
    write_block(out, data, kTail);
    section.write(out);
  });
}

void free_prop_data(PropData& data) {
  auto release = [](auto*& items, int64_t) { release_items(items); };
  head_arrays(data, release);
  tail_arrays(data, release);
  free_prop_tables(data.table_count, data.tables);
}

}  // namespace qv
