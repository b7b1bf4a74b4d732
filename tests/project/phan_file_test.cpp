/*
 * Tests the reader, writer and probe of the .phan record, which holds a fixed header, two counted
 * lists, a block of entries and fixed trailing values. The number of entries is the product of the
 * two counts. Files are built byte by byte, read into a PhanData, checked field by field and
 * written back for a byte comparison. The file stores the entries one after another, while
 * PhanData holds one array per entry field, so a value read into the wrong array or position shows
 * up through the distinct fixture values. PhanRecord frees the seven arrays when it goes out of
 * scope, and a refused read must leave every one of them null.
 */
#include "project/image/phan_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/file_size_limit.h"
#include "support/fixture_builder.h"
#include "support/temp_folder.h"
#include "support/truncation_sweep.h"

namespace qv {
namespace {

using test::FixtureBuilder;
using test::read_bytes;
using test::TempFolder;

// Distinct values per field ordinal and item: a value read into the wrong
// field or the wrong entry shows up as a mismatch.
int32_t vi(int field, int k = 0) { return field * 1000 + k; }
// Steps of 1/64 are exact in binary, so doubles compare with EXPECT_EQ; vi(7, 5) is 7005 and vd(9,
// 2) is 9.03125.
double vd(int field, int k = 0) { return field + k / 64.0; }

// The magic, phan_kind and phan_dims of a hand-built file.
FixtureBuilder phan_header(int32_t dim2 = vi(3, 1)) {
  FixtureBuilder f;
  f.magic("PHN6.2");
  f.i32(vi(1));                      // phan_kind
  // dim2 lets a test zero the second dimension and keep the rest of the 24-byte header: 8 bytes of
  // magic, then four int32.
  f.i32s({vi(3, 0), dim2, vi(3, 2)});  // phan_dims
  return f;
}

// A hand-built ".phan" with lists of a and b items (absent below 1) and the
// entries their product calls for.
std::string phan_bytes(int32_t a, int32_t b) {
  // Sizes: 24 header bytes, 4 per count, 4 per list_a item, 8 per list_b item, 28 per entry and 60
  // trailing bytes, so (2, 3) gives 92 + 8 + 24 + 168 = 292.
  FixtureBuilder f = phan_header();
  f.i32(a);                                      // count_a
  for (int k = 0; k < a; ++k) f.i32(vi(4, k));   // list_a
  f.i32(b);                                      // count_b
  for (int k = 0; k < b; ++k) f.f64(vd(5, k));   // list_b
  // The product is taken in int64_t. With one count 0 or negative and the other positive it is at
  // most 0 and no entries are written; -1 and 2 give -2.
  for (int e = 0; e < int64_t{a} * b; ++e) {
    f.i32(vi(6, e));                   // entry first
    f.i32s({vi(7, 2 * e), vi(7, 2 * e + 1)});  // entry pair
    f.i32(vi(8, e));                   // entry second
    f.f64(vd(9, e));                   // entry value
    f.i32(vi(10, e));                  // entry last
  }
  f.f64s({vd(11, 0), vd(11, 1)});      // range_a
  f.f64s({vd(12, 0), vd(12, 1)});      // range_b
  f.f64s({vd(13), vd(14)});            // value_a, value_b
  f.i32s({vi(15, 0), vi(15, 1)});      // pair_c
  f.i32(vi(16));                       // value_c
  return f.str();
}

struct PhanRecord {
  PhanData data{};
  PhanRecord() = default;
  ~PhanRecord() { free_phan_data(data); }
  PhanRecord(const PhanRecord&) = delete;
  PhanRecord& operator=(const PhanRecord&) = delete;
};

// Checks that all seven arrays are null, the state every refusal and every release must leave.
void expect_no_arrays(const PhanData& d) {
  for (const void* array : {static_cast<const void*>(d.list_a), static_cast<const void*>(d.list_b),
                            static_cast<const void*>(d.entry_first), static_cast<const void*>(d.entry_pair),
                            static_cast<const void*>(d.entry_second), static_cast<const void*>(d.entry_value),
                            static_cast<const void*>(d.entry_last)})
    EXPECT_EQ(array, nullptr);
}

TEST(PhanFile, ReadsEveryFieldAndWritesTheSameBytes) {
  struct Shape {
    int32_t a, b;
    std::size_t size;
  };
  // count_a 0 or negative: no list_a and no entries.
  for (const Shape& s : {Shape{2, 3, 292}, Shape{0, 3, 92 + 24}, Shape{1, 1, 92 + 4 + 8 + 28},
                         Shape{-1, 2, 92 + 16}, Shape{3, 0, 92 + 12}}) {
    // For example (1, 1) is 92 + 4 + 8 + 28 = 132, and (-1, 2) writes no list_a and no entries, 92
    // + 16 = 108.
    SCOPED_TRACE("counts " + std::to_string(s.a) + " " + std::to_string(s.b));
    TempFolder dir;
    const std::string bytes = phan_bytes(s.a, s.b);
    ASSERT_EQ(bytes.size(), s.size);
    PhanRecord r;
    ASSERT_EQ(read_phan_file(dir.write("A.PHAN", bytes), r.data), 1) << "found without regard to case";
    const PhanData& d = r.data;
    EXPECT_EQ(std::string(d.magic, 8), std::string("PHN6.2\0\0", 8));
    EXPECT_EQ(d.phan_kind, vi(1));
    EXPECT_EQ(d.phan_dims[0], vi(3, 0));
    EXPECT_EQ(d.phan_dims[2], vi(3, 2));
    EXPECT_EQ(d.count_a, s.a);
    EXPECT_EQ(d.count_b, s.b);
    if (s.a <= 0) {
      EXPECT_EQ(d.list_a, nullptr);
    }
    if (s.b <= 0) {
      EXPECT_EQ(d.list_b, nullptr);
    }
    for (int k = 0; k < s.a; ++k) EXPECT_EQ(d.list_a[k], vi(4, k));
    for (int k = 0; k < s.b; ++k) EXPECT_EQ(d.list_b[k], vd(5, k));
    // phan_entry_count gives the product only when both counts are positive, matching what the
    // file holds.
    const int64_t n = phan_entry_count(d);
    EXPECT_EQ(n, s.a > 0 && s.b > 0 ? s.a * s.b : 0);
    if (n == 0) {
      EXPECT_EQ(d.entry_first, nullptr);
      EXPECT_EQ(d.entry_pair, nullptr);
      EXPECT_EQ(d.entry_last, nullptr);
    }
    // Each entry's pair sits side by side, entry e's two values at 2e and 2e + 1.
    for (int e = 0; e < n; ++e) {
      EXPECT_EQ(d.entry_first[e], vi(6, e));
      EXPECT_EQ(d.entry_pair[2 * e], vi(7, 2 * e));
      EXPECT_EQ(d.entry_pair[2 * e + 1], vi(7, 2 * e + 1));
      EXPECT_EQ(d.entry_second[e], vi(8, e));
      EXPECT_EQ(d.entry_value[e], vd(9, e));
      EXPECT_EQ(d.entry_last[e], vi(10, e));
    }
    EXPECT_EQ(d.range_a[1], vd(11, 1));
    EXPECT_EQ(d.range_b[0], vd(12, 0));
    EXPECT_EQ(d.value_a, vd(13));
    EXPECT_EQ(d.value_b, vd(14));
    EXPECT_EQ(d.pair_c[1], vi(15, 1));
    EXPECT_EQ(d.value_c, vi(16));

    ASSERT_EQ(write_phan_file(dir.file("b.phan"), d), 1);
    EXPECT_EQ(read_bytes(dir.file("b.phan")), bytes);
  }
}

TEST(PhanFile, ReleaseNullsEveryArray) {
  TempFolder dir;
  PhanRecord r;
  ASSERT_EQ(read_phan_file(dir.write("p.phan", phan_bytes(2, 3)), r.data), 1);
  free_phan_data(r.data);
  expect_no_arrays(r.data);
  // The arrays are already null, so this second release must do nothing.
  free_phan_data(r.data);
  expect_no_arrays(r.data);
}

TEST(PhanFile, ProbeWantsTheMagicAndThreeNonzeroDims) {
  struct Case {
    const char* what;
    std::string bytes;
    int flag;
  };
  const std::string good = phan_bytes(2, 3);
  // The probe judges only the first 24 bytes, the magic and three int32 dims. The header alone
  // passes, and 23 bytes cut the last dim short and fail.
  const std::vector<Case> cases = {
      {"whole file", good, 1},
      {"header alone", good.substr(0, 24), 1},
      {"second dim 0", phan_header(0).str(), 0},
      {"third dim 0", good.substr(0, 20) + std::string(4, '\0') + good.substr(24), 0},
      {"other magic", "PHN6.1" + good.substr(6), 0},
      {"dims cut short", good.substr(0, 23), 0},
      {"empty", "", 0},
  };
  TempFolder dir;
  for (const Case& c : cases) {
    // Starting at -1 catches a probe that leaves the flag untouched.
    int flag = -1;
    probe_phan_file(dir.write("p.phan", c.bytes), flag);
    EXPECT_EQ(flag, c.flag) << c.what;
  }
  int flag = -1;
  probe_phan_file(dir.file("none.phan"), flag);
  EXPECT_EQ(flag, 0) << "missing file";
}

TEST(PhanFile, RefusesBadFilesWithNoArrays) {
  const std::string good = phan_bytes(2, 3);
  auto patched = [&good](std::size_t offset, int32_t v) {
    std::string b = good;
    std::memcpy(&b[offset], &v, 4);
    return b;
  };
  // In the (2, 3) file count_b follows count_a (4 bytes) and the two list_a items (8 bytes).
  const std::size_t count_a = 24;
  const std::size_t count_b = 24 + 4 + 8;
  // Large counts whose lists fit in no file, and a product that overflows 32 bits.
  std::string overflowing = phan_header().str();
  // Both counts are 0x10000 and both lists are present: 262144 bytes of list_a zeros and 524288 of
  // list_b. The counts call for 65536 × 65536 = 2^32 entries, a product past 32 bits, and none of
  // those entries are in the file.
  overflowing += FixtureBuilder().i32(0x10000).zeros(4 * 0x10000).i32(0x10000).str();
  overflowing.resize(overflowing.size() + 8 * 0x10000);
  struct Case {
    const char* what;
    std::string bytes;
  };
  // count_b 4 on the (2, 3) file makes the reader expect a fourth list_b value and 8 entries, 356
  // bytes against the 292 present.
  const std::vector<Case> cases = {
      {"wrong magic", "PHN5.2" + good.substr(6)},
      {"count_a beyond the file", patched(count_a, 0x7fffffff)},
      {"count_b beyond the file", patched(count_b, 1 << 28)},
      {"one entry too many", patched(count_b, 4)},
      {"entries beyond the file, product past 32 bits", overflowing},
  };
  TempFolder dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PhanRecord r;
    EXPECT_EQ(read_phan_file(dir.write("bad.phan", c.bytes), r.data), -1);
    expect_no_arrays(r.data);
  }
  PhanRecord r;
  // A missing file and an unwritable path both give 0; only bad content gives -1.
  EXPECT_EQ(read_phan_file(dir.file("none.phan"), r.data), 0);
  EXPECT_EQ(write_phan_file(dir.file("no/folder/a.phan"), r.data), 0);
}

TEST(PhanFile, EveryPrefixIsRefused) {
  // The sweep passes through every entry, the fourth included.
  test::expect_every_prefix_refused(phan_bytes(2, 3), [](const std::string& path) {
    PhanData d;
    // 0x5a bytes leave no pointer null by chance, so the reader must clear every array itself when
    // it refuses a prefix.
    std::memset(&d, 0x5a, sizeof d);
    const int result = read_phan_file(path, d);
    expect_no_arrays(d);
    return result;
  });
}

TEST(PhanFile, FailedOrRefusedWriteKeepsTheOldFile) {
  TempFolder dir;
  const std::string old_file = phan_bytes(1, 1);
  const std::string path = dir.write("P.phan", old_file);
  PhanRecord big;
  // 40 × 40 gives 1600 entries and a 45372-byte file, far over the 1000-byte limit set below.
  ASSERT_EQ(read_phan_file(dir.write("big.phan", phan_bytes(40, 40)), big.data), 1);
  {
    test::FileSizeLimit limit(1000);
    EXPECT_EQ(write_phan_file(dir.file("p.phan"), big.data), -1);
  }
  // Each array that a positive count calls for, taken away in turn (from a
  // shallow copy: `big` still owns them).
  using Take = void (*)(PhanData&);
  const Take takes[] = {
      [](PhanData& d) { d.list_a = nullptr; },       [](PhanData& d) { d.list_b = nullptr; },
      [](PhanData& d) { d.entry_first = nullptr; },  [](PhanData& d) { d.entry_pair = nullptr; },
      [](PhanData& d) { d.entry_second = nullptr; }, [](PhanData& d) { d.entry_value = nullptr; },
      [](PhanData& d) { d.entry_last = nullptr; },
  };
  for (Take take : takes) {
    // The copy shares big's arrays, so it is never freed; in each round it differs from a valid
    // record in one pointer only.
    PhanData copy = big.data;
    take(copy);
    EXPECT_EQ(write_phan_file(path, copy), -1);
  }
  EXPECT_EQ(read_bytes(path), old_file);
  // Only the two files written at the start remain: the refused writes left nothing behind.
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"P.phan", "big.phan"}));
}

}  // namespace
}  // namespace qv
