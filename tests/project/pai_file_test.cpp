/*
 * Tests the reader and writer of the fixed-layout .pai slice record. Each test builds a file byte
 * by byte, reads it into a PaiData, checks each field and writes it back to compare bytes.
 * PaiRecord owns one PaiData and releases its two slice arrays through free_pai_data, which the
 * tests also call directly and twice. Reads and writes return 1 on success, 0 when the file cannot
 * be opened or created, and -1 when the content or the record is refused. A refused read must
 * leave both slice arrays null, and a failed or refused write must leave the old file as it was.
 */
#include "project/image/pai_file.h"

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

// Distinct values per field ordinal: a field read into the wrong place shows
// up as a mismatch.
int32_t vi(int field) { return 1000 + field; }
// Fractions of 1/1024 are exact in binary, so doubles read back compare with EXPECT_EQ; for
// example vd(30, 3) is 30 + 3/1024, exactly 30.0029296875.
double vd(int field, int k = 0) { return field + k / 1024.0; }
// A text field: the text, zero-filled to its width.
std::string text(const std::string& s, std::size_t width) { return s + std::string(width - s.size(), '\0'); }

// A hand-built ".pai" of n slices.
std::string pai_bytes(int32_t n) {
  // Fields follow in file order with no padding. The magic takes 8 bytes, so slice_count lands at
  // offset 80 (8 + 4 + 4 + 64).
  FixtureBuilder f;
  f.magic("PAI5.2");
  f.i32(vi(1));                          // info_int1
  f.i32(1);                              // median_flag
  f.bytes(text("NON SOP-UID", 64));      // uid_text
  f.i32(n);                              // slice_count
  f.bytes(text("img001.bmp", 64));       // first_image_name
  // The name is given as raw CP932 bytes; the test later checks that pai_text turns them back into
  // the expected name.
  f.bytes(text("\x8E\x52\x93\x63", 64)); // patient_name (CP932)
  f.bytes(text("text1", 64));            // info_text1
  f.i32s({vi(2), vi(3), vi(4), vi(5)});  // info_int2 .. info_int5
  f.bytes(text("000002", 16));           // info_text2
  f.bytes(text("000003", 16));           // info_text3
  f.bytes(text("text4", 64));            // info_text4
  f.i32s({vi(6), vi(7)});                // info_int6, info_int7
  f.bytes(text("    ", 16));             // info_text5
  f.bytes(text("text6", 64));            // info_text6
  f.bytes(text("text7", 64));            // info_text7
  f.bytes(text("text8", 64));            // info_text8
  for (int k = 1; k <= 6; ++k) f.f64(vd(20 + k));  // info_real1 .. info_real6
  f.f64s({0.25, 0.5});                   // pixel_x, pixel_y
  // Each slice adds one spacing and one position, 16 bytes a slice, between the pixel sizes and
  // the image size.
  for (int k = 0; k < n; ++k) f.f64(vd(30, k));  // slice_spacings
  for (int k = 0; k < n; ++k) f.f64(vd(31, k));  // slice_positions
  f.i32s({512, 384});                    // image_width, image_height
  f.i32s({vi(8), vi(9), vi(10)});        // info_int8 .. info_int10
  f.f64s({vd(27), vd(28)});              // info_real7, info_real8
  f.i32(vi(11));                         // info_int11
  return f.str();
}

// Owns one PaiData; the default form is zero-filled for the reader to fill, and copying is deleted
// so two records never share slice arrays.
struct PaiRecord {
  PaiData data{};
  PaiRecord() = default;
  // A record as the importer builds it for `slices` slices 1.5 apart.
  explicit PaiRecord(int32_t slices) {
    std::memcpy(data.magic, kPaiMagic, 6);
    data.slice_count = slices;
    // Allocated with new[] and owned by the record; free_pai_data releases them and nulls both
    // pointers, as the round-trip test checks.
    data.slice_spacings = new double[slices];
    data.slice_positions = new double[slices];
    for (int i = 0; i < slices; ++i) {
      data.slice_spacings[i] = 1.5;
      data.slice_positions[i] = i * 1.5;
    }
    EXPECT_TRUE(set_pai_text(data.first_image_name, "img001.bmp"));
    EXPECT_TRUE(set_pai_text(data.patient_name, "山田 太郎"));
    data.info_int3 = 3;
    data.info_real8 = 1.0;
  }
  ~PaiRecord() { free_pai_data(data); }
  PaiRecord(const PaiRecord&) = delete;
  PaiRecord& operator=(const PaiRecord&) = delete;
};

TEST(PaiFile, ReadsEveryFieldAndWritesTheSameBytes) {
  for (int32_t n : {0, 1, 5}) {
    SCOPED_TRACE("slices " + std::to_string(n));
    TempFolder dir;
    const std::string bytes = pai_bytes(n);
    // The file is 708 fixed bytes plus 16 a slice: 708, 724 and 788 for 0, 1 and 5 slices.
    ASSERT_EQ(bytes.size(), 708u + 16u * n);
    PaiRecord r;
    ASSERT_EQ(read_pai_file(dir.write("A.PAI", bytes), r.data), 1) << "found without regard to case";
    const PaiData& d = r.data;
    // The magic field is 8 bytes: the six characters and two zero bytes.
    EXPECT_EQ(std::string(d.magic, 8), std::string("PAI5.2\0\0", 8));
    EXPECT_EQ(d.info_int1, vi(1));
    EXPECT_EQ(d.median_flag, 1);
    EXPECT_STREQ(d.uid_text, "NON SOP-UID");
    EXPECT_EQ(d.slice_count, n);
    EXPECT_STREQ(d.first_image_name, "img001.bmp");
    // pai_text converts the stored CP932 bytes back; the result is compared with the fixture's
    // name.
    EXPECT_EQ(pai_text(d.patient_name), "山田");
    EXPECT_STREQ(d.info_text1, "text1");
    EXPECT_EQ(d.info_int2, vi(2));
    EXPECT_EQ(d.info_int5, vi(5));
    EXPECT_STREQ(d.info_text2, "000002");
    EXPECT_STREQ(d.info_text3, "000003");
    EXPECT_STREQ(d.info_text4, "text4");
    EXPECT_EQ(d.info_int6, vi(6));
    EXPECT_EQ(d.info_int7, vi(7));
    EXPECT_STREQ(d.info_text5, "    ");
    EXPECT_STREQ(d.info_text6, "text6");
    EXPECT_STREQ(d.info_text8, "text8");
    EXPECT_EQ(d.info_real1, vd(21));
    EXPECT_EQ(d.info_real6, vd(26));
    EXPECT_EQ(d.pixel_x, 0.25);
    EXPECT_EQ(d.pixel_y, 0.5);
    // With zero slices the reader allocates nothing and leaves both arrays null.
    if (n == 0) {
      EXPECT_EQ(d.slice_spacings, nullptr);
      EXPECT_EQ(d.slice_positions, nullptr);
    }
    for (int k = 0; k < n; ++k) {
      EXPECT_EQ(d.slice_spacings[k], vd(30, k));
      EXPECT_EQ(d.slice_positions[k], vd(31, k));
    }
    EXPECT_EQ(d.image_width, 512);
    EXPECT_EQ(d.image_height, 384);
    EXPECT_EQ(d.info_int8, vi(8));
    EXPECT_EQ(d.info_int10, vi(10));
    EXPECT_EQ(d.info_real7, vd(27));
    EXPECT_EQ(d.info_real8, vd(28));
    EXPECT_EQ(d.info_int11, vi(11));

    // Writing what was read must reproduce every byte, the magic's zero bytes and the zero-filled
    // text tails included, so reader and writer share one layout.
    ASSERT_EQ(write_pai_file(dir.file("b.pai"), d), 1);
    EXPECT_EQ(read_bytes(dir.file("b.pai")), bytes);
  }
}

TEST(PaiFile, ImportedRecordSizesAndRoundTrip) {
  // Sizes follow 708 + 16n: 724 for one slice, 1348 for 40.
  for (auto [n, size] : {std::pair{1, 724u}, std::pair{40, 1348u}}) {
    TempFolder dir;
    PaiRecord r(n);
    ASSERT_EQ(write_pai_file(dir.file("p.pai"), r.data), 1);
    EXPECT_EQ(read_bytes(dir.file("p.pai")).size(), size);
    PaiRecord back;
    ASSERT_EQ(read_pai_file(dir.file("p.pai"), back.data), 1);
    EXPECT_EQ(back.data.slice_count, n);
    EXPECT_EQ(back.data.slice_positions[n - 1], (n - 1) * 1.5);
    EXPECT_EQ(back.data.slice_spacings[n - 1], 1.5);
    EXPECT_EQ(pai_text(back.data.patient_name), "山田 太郎");
    EXPECT_STREQ(back.data.first_image_name, "img001.bmp");
    EXPECT_EQ(back.data.info_real8, 1.0);
    // After this release both arrays are null, so the destructor's later free_pai_data on `back`
    // does nothing more.
    free_pai_data(back.data);
    EXPECT_EQ(back.data.slice_spacings, nullptr);
    EXPECT_EQ(back.data.slice_positions, nullptr);
    free_pai_data(back.data);  // a second release does nothing
    EXPECT_EQ(back.data.slice_positions, nullptr);
  }
}

TEST(PaiFile, UserTextIsStoredAsCp932CutAtACharacter) {
  PaiData d{};
  // Filling with 'x' first shows that set_pai_text zero-fills the rest of the field and does not
  // leave the old bytes behind.
  std::memset(d.patient_name, 'x', sizeof d.patient_name);
  ASSERT_TRUE(set_pai_text(d.patient_name, "表"));
  EXPECT_EQ(std::string(d.patient_name, 64), text("\x95\x5C", 64)) << "CP932, zero-filled behind";
  // 62 ASCII bytes leave one byte: too few for a two-byte character.
  ASSERT_TRUE(set_pai_text(d.patient_name, std::string(62, 'a') + "表表"));
  EXPECT_EQ(std::string(d.patient_name, 64), text(std::string(62, 'a'), 64));
  ASSERT_TRUE(set_pai_text(d.first_image_name, std::string(70, 'b') + ".bmp"));
  EXPECT_EQ(std::string(d.first_image_name, 64), text(std::string(63, 'b'), 64)) << "63 bytes and the NUL";
  // A field read from a file may lack its NUL: the text stops at its width.
  std::memset(d.info_text2, 'c', sizeof d.info_text2);
  EXPECT_EQ(pai_text(d.info_text2), std::string(16, 'c'));
}

TEST(PaiFile, RefusesBadFilesWithBothArraysNull) {
  const std::string good = pai_bytes(3);
  auto with_count = [&good](int32_t n) {
    std::string b = good;
    // Overwrites slice_count at offset 80 and leaves the rest of the 3-slice, 756-byte file as it
    // was.
    std::memcpy(&b[80], &n, 4);
    return b;
  };
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Four slices on a 3-slice file call for 16 bytes the file lacks; 1 << 28 slices would need 2^31
  // bytes in each array.
  const std::vector<Case> cases = {
      {"wrong magic", "PAI5.1" + good.substr(6)},
      {"negative slice count", with_count(-1)},
      {"slice count beyond the file", with_count(1 << 28)},
      {"slice count one too many", with_count(4)},
  };
  TempFolder dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PaiRecord r;
    EXPECT_EQ(read_pai_file(dir.write("bad.pai", c.bytes), r.data), -1);
    EXPECT_EQ(r.data.slice_spacings, nullptr);
    EXPECT_EQ(r.data.slice_positions, nullptr);
  }
  PaiRecord r;
  // A missing file gives 0, not -1: opening failed before any content was judged.
  EXPECT_EQ(read_pai_file(dir.file("none.pai"), r.data), 0);
  EXPECT_EQ(write_pai_file(dir.file("no/folder/a.pai"), r.data), 0);
}

TEST(PaiFile, EveryPrefixIsRefused) {
  test::expect_every_prefix_refused(pai_bytes(3), [](const std::string& path) {
    PaiData d;
    // Filling the record with 0x5a bytes leaves no null pointer to fall back on, so the null
    // checks show the reader itself clears both arrays on every refused prefix.
    std::memset(&d, 0x5a, sizeof d);
    const int result = read_pai_file(path, d);
    EXPECT_EQ(d.slice_spacings, nullptr);
    EXPECT_EQ(d.slice_positions, nullptr);
    return result;
  });
}

TEST(PaiFile, FailedOrRefusedWriteKeepsTheOldFile) {
  TempFolder dir;
  const std::string old_file = pai_bytes(2);
  const std::string path = dir.write("P.pai", old_file);
  // 40 slices need 1348 bytes, over the 1000-byte limit set below, so that write cannot complete.
  PaiRecord r(40);
  {
    test::FileSizeLimit limit(1000);
    // p.pai differs from the existing P.pai only in case; the failed write must neither change
    // that file nor leave a second one.
    EXPECT_EQ(write_pai_file(dir.file("p.pai"), r.data), -1);
  }
  PaiRecord missing(2);
  // Releasing nulls the arrays but keeps slice_count 2, so the writer gets a count with no arrays
  // behind it.
  free_pai_data(missing.data);
  EXPECT_EQ(write_pai_file(path, missing.data), -1) << "slice arrays missing";
  missing.data.slice_count = -1;
  EXPECT_EQ(write_pai_file(path, missing.data), -1) << "negative slice count";
  EXPECT_EQ(read_bytes(path), old_file);
  // Only the original name remains: the refused writes left no other file beside it.
  EXPECT_EQ(dir.names(), std::vector<std::string>{"P.pai"});
  ASSERT_EQ(write_pai_file(dir.file("p.pai"), r.data), 1);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"P.pai"}) << "replaced under its own name";
}

}  // namespace
}  // namespace qv
