/*
 * Tests the .prop model file. read_prop_file reads its element arrays and property tables, and
 * read_prop_materials reads the material section of the same file. write_prop_file takes both
 * records and must reproduce the hand-built fixture byte for byte. Fixtures are built from a
 * PropShape of counts and tables, and file sizes are checked against the layout for random counts.
 * Other tests cover refusals, lookup that ignores case, double release, rewrite_prop_file, and the
 * table helpers that allocate, free and move pairs.
 */
#include "project/model/prop_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "platform/files/binary_io.h"
#include "project/model/prop_tables.h"
#include "prop_fixture.h"
#include "support/fixture_builder.h"
#include "support/temp_folder.h"
#include "support/truncation_sweep.h"

namespace qv {
namespace {

using test::code_value;
using test::element_arrays;
using test::FixtureBuilder;
using test::mat_int;
using test::mat_real;
using test::PropShape;
using test::read_bytes;
using test::TempFolder;

// Frees whatever a test's records hold when it ends.
struct PropRecords {
  PropData data;
  // Value-initialized, so a test that never reads materials still hands free_prop_materials null
  // law tables.
  PropMaterialData materials{};
  ~PropRecords() {
    free_prop_data(data);
    free_prop_materials(materials);
  }
};

// A model with every block present; the tables cover an empty one (no name,
// no pairs), a Shift-JIS name with an embedded NUL and several pairs.
PropShape full_shape() {
  PropShape p;
  p.s = 3;
  p.count_c = 77;
  p.h = 2;
  p.a = 2;
  p.b = 1;
  p.c = 2;
  // Table 9's name is six bytes with a NUL inside, so names are counted by name_length, not ended
  // by a NUL, and its six reals make three pairs. The negative id -2 must come back unchanged.
  p.tables = {{5, "", {}},
              {9, std::string("\x8d\x9c\x96\xa7\0x", 6), {0.5, 10.0, 1.25, 20.0, 2.0, -3.5}},
              {-2, "cortical", {7.0, 8.0}}};
  return p;
}

PropShape shell_less_shape() {
  PropShape p;
  // Only solids, count_c and one table are set, so the shell-side arrays have count 0 and must
  // stay null after reading.
  p.s = 4;
  p.count_c = 1;
  p.tables = {{1, "t", {1.0, 2.0}}};
  return p;
}

// Every element array of `d` holds the fixture pattern of `p`: by name, so
// an array read from the wrong place in the file shows up here.
void expect_fixture_arrays(const PropData& d, const PropShape& p) {
  EXPECT_EQ(d.solid_count, p.s);
  EXPECT_EQ(d.count_c, p.count_c);
  EXPECT_EQ(d.shell_count, p.h);
  EXPECT_EQ(d.set_a_count, p.a);
  EXPECT_EQ(d.set_b_count, p.b);
  EXPECT_EQ(d.surface_pair_count, p.c);
  ASSERT_NE(d.solid_bytes, nullptr);
  for (int64_t i = 0; i < p.s; ++i) EXPECT_EQ(d.solid_bytes[i], test::solid_byte(i));
  // Each element array is read as raw 4-byte words through memcpy, so float and integer arrays are
  // compared alike against code_value's pattern. An array whose count is 0 must be null.
  for (const test::ElementArray& a : element_arrays()) {
    const int64_t n = test::item_count(p, a.count);
    const void* items = a.get(d);
    if (n == 0) {
      EXPECT_EQ(items, nullptr) << a.name;
      continue;
    }
    ASSERT_NE(items, nullptr) << a.name;
    for (int64_t i = 0; i < n; ++i) {
      int32_t v;
      std::memcpy(&v, static_cast<const char*>(items) + 4 * i, 4);
      ASSERT_EQ(v, code_value(a.code, i)) << a.name << "[" << i << "]";
    }
  }
  ASSERT_EQ(d.table_count, static_cast<int32_t>(p.tables.size()));
  if (p.tables.empty()) {
    EXPECT_EQ(d.tables, nullptr);
  }
  for (std::size_t t = 0; t < p.tables.size(); ++t) {
    const PropTableData& table = d.tables[t];
    EXPECT_EQ(table.table_id, p.tables[t].id);
    ASSERT_EQ(table.name_length, static_cast<int32_t>(p.tables[t].name.size()));
    if (table.name_length == 0) {
      EXPECT_EQ(table.name, nullptr);
    } else {
      // The name is taken with its stored length, so an embedded NUL is kept.
      EXPECT_EQ(std::string(reinterpret_cast<char*>(table.name), table.name_length), p.tables[t].name);
    }
    // pair_count counts pairs, so the array holds twice as many doubles.
    ASSERT_EQ(table.pair_count * 2, static_cast<int32_t>(p.tables[t].pairs.size()));
    for (int32_t k = 0; k < 2 * table.pair_count; ++k) EXPECT_EQ(table.pairs[k], p.tables[t].pairs[k]);
  }
}

// The fields of the material section by name, against the fixture's values.
void expect_fixture_materials(const PropMaterialData& m) {
  // The section holds ten materials, each with five laws whose table sizes come from law_pairs.
  for (int j = 0; j < 10; ++j) {
    SCOPED_TRACE("material " + std::to_string(j));
    EXPECT_EQ(m.density_law_on[j], mat_int(j, 1));
    EXPECT_EQ(m.mat_reals_a[j][5], mat_real(j, 2, 5));
    EXPECT_EQ(m.mat_int_a[j], mat_int(j, 3));
    EXPECT_EQ(m.mat_int_f[j], mat_int(j, 8));
    for (int law = 0; law < 5; ++law) {
      EXPECT_EQ(m.law_type[j][law], mat_int(j, 10 + law));
      const int32_t pairs = test::law_pairs(j, law);
      ASSERT_EQ(m.law_table_count[j][law], pairs);
      if (pairs == 0) {
        EXPECT_EQ(m.law_table[j][law], nullptr);
      }
      for (int k = 0; k < 2 * pairs; ++k) EXPECT_EQ(m.law_table[j][law][k], mat_real(j, 20 + law, k));
    }
    EXPECT_EQ(m.mat_real_b[j], mat_real(j, 31));
    EXPECT_EQ(m.density_min_on[j], mat_int(j, 32));
    EXPECT_EQ(m.density_min[j], mat_real(j, 33));
    EXPECT_EQ(m.density_max_on[j], mat_int(j, 34));
    EXPECT_EQ(m.density_max[j], mat_real(j, 35));
    EXPECT_EQ(m.young_min_on[j], mat_int(j, 36));
    EXPECT_EQ(m.young_min[j], mat_real(j, 37));
    EXPECT_EQ(m.young_max_on[j], mat_int(j, 38));
    EXPECT_EQ(m.young_max[j], mat_real(j, 39));
    EXPECT_EQ(m.shell_mode[j], mat_int(j, 45));
    EXPECT_EQ(m.shell_density_min_on[j], mat_int(j, 48));
    EXPECT_EQ(m.shell_density_min[j], mat_real(j, 49));
    EXPECT_EQ(m.shell_young_max_on[j], mat_int(j, 54));
    EXPECT_EQ(m.shell_young_max[j], mat_real(j, 55));
    EXPECT_EQ(m.mat_reals_d[j][4], mat_real(j, 57, 4));
    EXPECT_EQ(m.shell_mat_int_a[j], mat_int(j, 60));
    EXPECT_EQ(m.shell_mat_real[j], mat_real(j, 64));
    EXPECT_EQ(m.shell_mat_reals_d[j][4], mat_real(j, 68, 4));
    EXPECT_EQ(m.entry_int[j], mat_int(j, 70));
    EXPECT_EQ(m.entry_reals[j][5], mat_real(j, 71, 5));
  }
}

// Reads a hand-built file, checks both records by name, writes them back and
// expects the very same bytes: reader and writer agree with the layout and
// with each other.
void expect_round_trip(const PropShape& shape) {
  TempFolder dir;
  const std::string bytes = test::prop_file_bytes(shape);
  const std::string path = dir.write("a.prop", bytes);
  PropRecords r;
  // Both readers open the same file; each finds and reads its own section.
  ASSERT_EQ(read_prop_file(path, r.data), 1);
  expect_fixture_arrays(r.data, shape);
  ASSERT_EQ(read_prop_materials(path, r.materials), 1);
  expect_fixture_materials(r.materials);
  ASSERT_EQ(write_prop_file(dir.file("b.prop"), r.data, r.materials), 1);
  EXPECT_EQ(read_bytes(dir.file("b.prop")), bytes);
}

TEST(PropFile, RoundTripsEveryArrayTableAndMaterial) { expect_round_trip(full_shape()); }

TEST(PropFile, ShellLessModelKeepsShellPointersNull) { expect_round_trip(shell_less_shape()); }

TEST(PropFile, ModelWithoutTablesOrSetsRoundTrips) {
  PropShape p;
  p.s = 1;
  p.h = 3;
  expect_round_trip(p);
}

TEST(PropFile, RecordBuiltInMemoryWritesTheLayoutAndReadsBack) {
  TempFolder dir;
  const PropShape shape = full_shape();
  PropRecords built, read;
  // The element record comes from make_prop and the materials from reading the fixture, so the
  // writer is checked on elements that never passed through the reader.
  built.data = test::make_prop(shape);
  ASSERT_EQ(read_prop_materials(dir.write("m.prop", test::prop_file_bytes(shape)), built.materials), 1);
  ASSERT_EQ(write_prop_file(dir.file("x.prop"), built.data, built.materials), 1);
  EXPECT_EQ(read_bytes(dir.file("x.prop")), test::prop_file_bytes(shape));
  ASSERT_EQ(read_prop_file(dir.file("x.prop"), read.data), 1);
  expect_fixture_arrays(read.data, shape);
}

TEST(PropFile, EmptyTableTakesTwelveBytes) {
  PropShape without = shell_less_shape();
  without.tables.clear();
  PropShape with = without;
  with.tables = {{3, "", {}}};
  // An empty table still stores its id, name length and pair count, 4 bytes each.
  EXPECT_EQ(test::prop_element_part(with).size(), test::prop_element_part(without).size() + 12);
}

TEST(PropFile, SizesFollowTheLayoutForRandomCounts) {
  // A fixed seed gives the same counts on every run.
  std::mt19937 random(20240611);
  TempFolder dir;
  PropMaterialData materials{};
  ASSERT_EQ(read_prop_materials(dir.write("m.prop", test::prop_file_bytes(full_shape())), materials), 1);
  int64_t law_pairs = 0;
  for (auto& laws : materials.law_table_count)
    for (int32_t n : laws) law_pairs += n;
  for (int round = 0; round < 20; ++round) {
    std::uniform_int_distribution<int32_t> count(0, 40);
    PropShape p;
    // At least one solid, since a file with no solids is refused.
    p.s = 1 + count(random);
    p.h = count(random);
    p.a = count(random);
    p.b = count(random);
    p.c = count(random);
    int64_t table_bytes = 0;
    // count % 4 gives 0 to 3 tables, numbered from t down to 1.
    for (int t = count(random) % 4; t > 0; --t) {
      test::TableSpec table_shape{t, std::string(static_cast<std::size_t>(count(random)), 'n'),
                           std::vector<double>(2 * static_cast<std::size_t>(count(random)), 1.5)};
      table_bytes += 12 + static_cast<int64_t>(table_shape.name.size()) + 8 * static_cast<int64_t>(table_shape.pairs.size());
      p.tables.push_back(table_shape);
    }
    PropRecords built, read;
    built.data = test::make_prop(p);
    const std::string path = dir.file("r" + std::to_string(round) + ".prop");
    ASSERT_EQ(write_prop_file(path, built.data, materials), 1);
    // The expected size is 36 header bytes (magic and seven counts), then per-item bytes for
    // solids, shells, sets and pairs, then the tables, then 24 more bytes per solid and shell.
    // After those comes the material section: 392 + 200 + 52 fixed bytes per material, 16 per law
    // pair, and a closing 4-byte count.
    const int64_t expected = 36 + 25 * p.s + 28 * p.h + 20 * p.a + 8 * p.b + 8 * p.c + table_bytes +
                             24 * (p.s + p.h) + 10 * 392 + 16 * law_pairs + 10 * 200 + 10 * 52 + 4;
    EXPECT_EQ(static_cast<int64_t>(read_bytes(path).size()), expected) << "round " << round;
    ASSERT_EQ(read_prop_file(path, read.data), 1);
    expect_fixture_arrays(read.data, p);
    ASSERT_EQ(read_prop_materials(path, read.materials), 1);
    expect_fixture_materials(read.materials);
  }
  free_prop_materials(materials);
}

// Header variations that must be refused, each with every pointer left null.
TEST(PropFile, RefusesBadHeadersAndOversizedCounts) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::string good = test::prop_file_bytes(full_shape());
  auto patched = [&good](std::size_t offset, int32_t v) {
    std::string b = good;
    std::memcpy(&b[offset], &v, 4);
    return b;
  };
  // Offsets: solid count 8, shell count 16, set-A count 20, table count 32. Table 9's name length
  // comes after the header, the full shape's element bytes, the 12-byte empty table and table 9's
  // 4-byte id.
  const std::vector<Case> cases = {
      {"wrong magic", "PRQ100" + good.substr(6)},
      {"no solids", patched(8, 0)},
      {"negative shell count", patched(16, -1)},
      {"negative table count", patched(32, -3)},
      {"solid count beyond the file", patched(8, 1 << 30)},
      {"set-A count beyond the file", patched(20, 0x7fffffff)},
      {"table count beyond the file", patched(32, 100000)},
      {"name length beyond the file", patched(36 + 3 * 25 + 2 * 28 + 2 * 20 + 8 + 2 * 8 + 12 + 4, 1 << 28)},
  };
  TempFolder dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.write("bad.prop", c.bytes);
    PropRecords r;
    EXPECT_EQ(read_prop_file(path, r.data), -1);
    EXPECT_EQ(r.data.solid_bytes, nullptr);
    EXPECT_EQ(r.data.solid_young, nullptr);
    EXPECT_EQ(r.data.tables, nullptr);
    // The material reader judges the header too and refuses the same files.
    EXPECT_EQ(read_prop_materials(path, r.materials), -1);
    EXPECT_EQ(r.materials.law_table[9][4], nullptr);
  }
}

TEST(PropFile, MissingFileCannotBeOpened) {
  TempFolder dir;
  PropRecords r;
  EXPECT_EQ(read_prop_file(dir.file("none.prop"), r.data), 0);
  EXPECT_EQ(read_prop_materials(dir.file("none.prop"), r.materials), 0);
  r.data = test::make_prop(PropShape{});
  EXPECT_EQ(write_prop_file(dir.file("no/such/folder.prop"), r.data, r.materials), 0);
}

TEST(PropFile, FindsTheFileWhateverItsCase) {
  TempFolder dir;
  dir.write("CASE.PROP", test::prop_file_bytes(shell_less_shape()));
  PropRecords r;
  ASSERT_EQ(read_prop_file(dir.file("case.prop"), r.data), 1);
  ASSERT_EQ(read_prop_materials(dir.file("case.prop"), r.materials), 1);
  ASSERT_EQ(write_prop_file(dir.file("case.prop"), r.data, r.materials), 1);
  // Writing case.prop replaced CASE.PROP under its stored name and added no file.
  EXPECT_EQ(dir.names(), std::vector<std::string>{"CASE.PROP"});
}

TEST(PropFile, EveryPrefixIsRefused) {
  // The element reader stops after part 6; the material reader after the
  // entries, before N.
  for (const PropShape& shape : {full_shape(), shell_less_shape()}) {
    test::expect_every_prefix_refused(test::prop_element_part(shape), [](const std::string& path) {
      PropData d;
      int result = read_prop_file(path, d);
      EXPECT_EQ(d.solid_bytes, nullptr);
      free_prop_data(d);
      return result;
    });
  }
  const std::string bytes = test::prop_file_bytes(full_shape());
  // The closing 4-byte N is cut off because the material reader never reads it; every shorter
  // prefix must be refused.
  test::expect_every_prefix_refused(bytes.substr(0, bytes.size() - 4), [](const std::string& path) {
    PropMaterialData m;
    int result = read_prop_materials(path, m);
    // Every law table pointer must be null after a refusal.
    for (auto& laws : m.law_table)
      for (double* table : laws) EXPECT_EQ(table, nullptr);
    return result;
  });
}

TEST(PropFile, WriterRefusesArraysMissingForTheirCountsAndKeepsTheOldFile) {
  TempFolder dir;
  const std::string old = test::prop_file_bytes(full_shape());
  const std::string path = dir.write("a.prop", old);
  PropRecords r;
  ASSERT_EQ(read_prop_file(path, r.data), 1);
  ASSERT_EQ(read_prop_materials(path, r.materials), 1);

  // Each pointer is taken away for one write and then put back, so PropRecords still frees it.
  float* young = r.data.shell_young;
  r.data.shell_young = nullptr;
  EXPECT_EQ(write_prop_file(path, r.data, r.materials), -1);
  r.data.shell_young = young;

  uint8_t* name = r.data.tables[1].name;
  r.data.tables[1].name = nullptr;
  EXPECT_EQ(write_prop_file(path, r.data, r.materials), -1);
  r.data.tables[1].name = name;

  double* law = r.materials.law_table[0][1];
  r.materials.law_table[0][1] = nullptr;
  EXPECT_EQ(write_prop_file(path, r.data, r.materials), -1);
  r.materials.law_table[0][1] = law;

  // None of the three refusals changed the file or left another file beside it.
  EXPECT_EQ(read_bytes(path), old);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"a.prop"});
}

TEST(PropFile, ReleaseTwiceIsHarmless) {
  TempFolder dir;
  PropRecords r;
  ASSERT_EQ(read_prop_file(dir.write("a.prop", test::prop_file_bytes(full_shape())), r.data), 1);
  free_prop_data(r.data);
  free_prop_data(r.data);
  EXPECT_EQ(r.data.shell_prop_m, nullptr);
  EXPECT_EQ(r.data.tables, nullptr);
  EXPECT_EQ(r.data.solid_count, 3);  // counts stay
}

// The oldest legacy variant: six counts, then each element's values together
// (49 bytes a solid, 52 a shell), the set and pair arrays, the material
// section and N legacy records.
std::string legacy_file(const PropShape& p, int32_t legacy_records) {
  // The header is 32 bytes: the magic and six counts. The element bytes are filler; a rewrite
  // replaces them.
  FixtureBuilder f;
  f.magic("PRP100");
  f.i32s({p.s, p.count_c, p.h, p.a, p.b, p.c});  // no table count
  f.bytes(std::string(static_cast<std::size_t>(49 * p.s + 52 * p.h + 20 * p.a + 8 * p.b + 8 * p.c), '\xee'));
  f.bytes(test::material_section());
  f.i32(legacy_records);  // N
  // Each legacy record is 4 + 16 + 4 + 16 + 8 = 48 bytes.
  for (int32_t k = 0; k < legacy_records; ++k) {
    f.i32(k);                 // legacy int
    f.f64s({k + 0.25, 2.5});  // legacy reals
    f.i32(-k);                // legacy int
    f.f64s({-1.0, 1e300});    // legacy reals
    f.i32s({7, 8});           // legacy ints
  }
  return f.str();
}

TEST(PropFile, RewriteWritesTheLegacyVariantWithTheRecordsArrays) {
  TempFolder dir;
  PropShape old_shape = shell_less_shape();
  old_shape.h = 2;
  old_shape.a = 1;
  const std::string old = legacy_file(old_shape, 2);
  const std::string old_path = dir.write("old.prop", old);
  for (PropShape shape : {full_shape(), shell_less_shape()}) {
    PropData data = test::make_prop(shape);
    ASSERT_EQ(rewrite_prop_file(old_path, dir.file("new.prop"), data), 1);
    free_prop_data(data);

    FixtureBuilder expected;
    expected.magic("PRP100");
    expected.i32s({shape.s, shape.count_c, shape.h, shape.a, shape.b, shape.c});
    test::put_elements(expected, shape, false);
    // For the old shape (4 solids, 2 shells, 1 set-A item), 32 + 196 + 104 + 20 = 352 is where the
    // material section begins.
    const std::size_t section_start = 32 + 49 * 4 + 52 * 2 + 20;
    expected.bytes(old.substr(section_start));  // material section and legacy records as they were
    EXPECT_EQ(read_bytes(dir.file("new.prop")), expected.str());
  }
  // The source file is only read; it keeps its bytes.
  EXPECT_EQ(read_bytes(old_path), old);
}

TEST(PropFile, RewriteRefusals) {
  TempFolder dir;
  const PropShape shape = shell_less_shape();
  const std::string old = legacy_file(shape, 1);
  const std::string old_path = dir.write("old.prop", old);
  PropRecords r;
  r.data = test::make_prop(shape);
  EXPECT_EQ(rewrite_prop_file(dir.file("none.prop"), dir.file("n.prop"), r.data), 0);
  EXPECT_EQ(rewrite_prop_file(old_path, dir.file("no/folder/n.prop"), r.data), 0);
  // Every prefix of the legacy file must be refused.
  test::expect_every_prefix_refused(old, [&](const std::string& path) {
    return rewrite_prop_file(path, dir.file("n.prop"), r.data);
  });
  std::string bad_count = old;
  const int32_t huge = 1 << 30;
  // With one 48-byte record after it, N sits 52 bytes before the end.
  std::memcpy(&bad_count[old.size() - 52], &huge, 4);  // N
  EXPECT_EQ(rewrite_prop_file(dir.write("bad.prop", bad_count), dir.file("n.prop"), r.data), -1);
  // A refused rewrite leaves no output file.
  EXPECT_FALSE(std::filesystem::exists(dir.file("n.prop")));
}

TEST(PropTables, AllocateAndFree) {
  // A non-null placeholder shows that alloc_prop_tables(0) sets the pointer to null rather than
  // leaving it.
  PropTableData* tables = reinterpret_cast<PropTableData*>(1);
  EXPECT_EQ(alloc_prop_tables(0, tables), 1);
  EXPECT_EQ(tables, nullptr);
  EXPECT_EQ(alloc_prop_tables(-1, tables), -1);
  ASSERT_EQ(alloc_prop_tables(3, tables), 1);
  EXPECT_EQ(tables[2].name, nullptr);
  EXPECT_EQ(tables[2].pair_count, 0);
  // Pairs allocated here are released by free_prop_tables along with the tables.
  tables[1].pairs = new double[4]();
  tables[1].pair_count = 2;
  free_prop_tables(3, tables);
  EXPECT_EQ(tables, nullptr);
  // tables is now null, so the second call must do nothing.
  free_prop_tables(3, tables);
}

// One routine moves a table's pairs both ways: "w" writes them, "r" sizes
// the array and reads them back bit for bit; any other mode, or a file of
// the other direction, is refused.
TEST(PropTables, PairsMoveBothWaysByMode) {
  TempFolder dir;
  const std::string path = dir.file("pairs.bin");
  double pairs[4] = {0.1, -2.5, 1e300, 7.0};
  PropTableData written;
  written.pair_count = 2;
  // written borrows a stack array and is never freed.
  written.pairs = pairs;
  // A writer used with "r" and an unknown mode are both refused without writing, which leaves only
  // 2 pairs × 16 bytes = 32 in the file.
  ASSERT_TRUE(write_binary_file(path, [&](BinaryWriter& w) {
    EXPECT_EQ(move_prop_table_pairs(written, &w, "r"), -1);
    EXPECT_EQ(move_prop_table_pairs(written, &w, "x"), -1);
    EXPECT_EQ(move_prop_table_pairs(written, &w, "w"), 1);
  }));
  EXPECT_EQ(read_bytes(path).size(), 32u);

  PropTableData read;
  read.pair_count = 2;
  // The reader sizes read.pairs from pair_count, 2 pairs here.
  BinaryReader in(path);
  EXPECT_EQ(move_prop_table_pairs(read, &in, "w"), -1);
  ASSERT_EQ(move_prop_table_pairs(read, &in, "r"), 1);
  EXPECT_EQ(std::memcmp(read.pairs, pairs, sizeof pairs), 0);
  free_prop_table(read);

  // More pairs than the rest of the file holds: nothing is allocated.
  read.pair_count = 3;
  BinaryReader short_in(path);
  EXPECT_EQ(move_prop_table_pairs(read, &short_in, "r"), -1);
  EXPECT_EQ(read.pairs, nullptr);
}

}  // namespace
}  // namespace qv
