// The record of a kept set read as outside input: what a keep wrote reads
// back, in the earlier layout too, and anything else is refused whole.
#include "project/kept/kept_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "support/fixture_builder.h"
#include "support/temp_folder.h"
#include "support/truncation_sweep.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::read_bytes;
using test::TempFolder;

KeptRecord sample_record() {
  KeptRecord record;
  record.project_name = "p.sys";
  record.kept_ns = 1706691900123456789;
  record.after = {true, 0};
  record.files = {{0, 5}, {1, 7}, {5, 0}};
  record.held[0] = FileIdentity{64769, 1234567, 5, 1706691800000000001};
  record.held[5] = FileIdentity{64769, 7654321, 0, 1706691700000000002};
  record.model.emplace();
  record.model->files[0] = FileIdentity{64769, 1111, 300, 1706691600000000003};
  record.model->contents[0] = 0xfedcba9876543210ull;
  record.model->header = 0x0123456789abcdefull;
  record.model->settings = 42;
  return record;
}

// A record says the model its results came from; those of the earlier
// layouts read too: one whose model took no digest of its components, and
// one that did not say the model, which is unknown then.
TEST(KeptRecord, ReadsBackWhatWasWrittenAndRefusesEveryPrefix) {
  TempFolder dir;
  KeptRecord without_model = sample_record();
  without_model.model.reset();
  for (const KeptRecord& record : {sample_record(), without_model}) {
    SCOPED_TRACE(record.model ? "with the model" : "the model unknown");
    ASSERT_TRUE(write_kept_record(dir.file("r"), record));
    EXPECT_EQ(read_bytes(dir.file("r")).substr(0, 8), std::string(record.model ? "QVKEPT3" : "QVKEPT1") + '\0');
    EXPECT_EQ(read_kept_record(dir.file("r")), record);
    test::expect_every_prefix_refused(read_bytes(dir.file("r")), [](const std::string& path) {
      return read_kept_record(path) ? 1 : -1;
    });
  }
  // The layout before the digests: the model's identities and the header's
  // and settings' digests after the held results.
  KeptRecord identities_only = sample_record();
  identities_only.model->contents[0].reset();
  std::string earlier = read_bytes(dir.file("r"));
  earlier[6] = '2';
  test::FixtureBuilder model;
  model.i32(1).i64(64769).i64(1111).i64(300).i64(1706691600000000003);  // ".pai"
  for (int i = 1; i < 9; ++i) model.i32(0).i64(0).i64(0).i64(0).i64(0);  // the other model files, absent
  model.i32(1).i64(0x0123456789abcdef);                                  // header digest
  model.i32(1).i64(42);                                                  // settings digest
  earlier += model.str();
  EXPECT_EQ(read_kept_record(dir.write("r", earlier)), identities_only);
  test::expect_every_prefix_refused(earlier, [](const std::string& path) { return read_kept_record(path) ? 1 : -1; });
}

// Every field outside what a keep writes refuses the record whole.
TEST(KeptRecord, AFieldOutOfRangeRefusesTheRecord) {
  const std::function<void(KeptRecord&)> damages[] = {
      [](KeptRecord& r) { r.project_name = "../p.sys"; },
      [](KeptRecord& r) { r.project_name = ".."; },
      [](KeptRecord& r) { r.project_name = std::string(256, 'p'); },
      [](KeptRecord& r) { r.project_name = std::string(251, 'p') + ".sys"; },  // its results' names too long
      [](KeptRecord& r) { r.after.partial_result = 2; },
      [](KeptRecord& r) { r.after.partial_result = -2; },
      [](KeptRecord& r) { r.files.clear(); },
      [](KeptRecord& r) { r.files = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {5, 1}}; },
      [](KeptRecord& r) { r.files = {{1, 1}, {0, 1}}; },
      [](KeptRecord& r) { r.files = {{1, 1}, {1, 1}}; },
      [](KeptRecord& r) { r.files = {{6, 1}}; },
      [](KeptRecord& r) { r.files = {{-1, 1}}; },
      [](KeptRecord& r) { r.files = {{0, -1}}; },
  };
  TempFolder dir;
  for (std::size_t i = 0; i < std::size(damages); ++i) {
    SCOPED_TRACE(i);
    KeptRecord record = sample_record();
    damages[i](record);
    ASSERT_TRUE(write_kept_record(dir.file("r"), record));
    EXPECT_FALSE(read_kept_record(dir.file("r")));
  }
  // Byte-level damage: the magic, a flag of 2, an absent result with an
  // identity, a model's presence flag of 2, a digest of an absent model
  // file, a byte left over. Offsets: magic 0, time 8, name 16 (4 + 5),
  // mark-solved 25; the model's 9 files (identity and digest, 48 bytes
  // each) and 2 digests (456 bytes) close the record.
  ASSERT_TRUE(write_kept_record(dir.file("r"), sample_record()));
  const std::string good = read_bytes(dir.file("r"));
  const std::size_t model = good.size() - (9 * 48 + 2 * 12);
  // The second held result (absent) follows the first of the six.
  const std::size_t second_held = model - 6 * 36 + 36;
  const std::pair<std::size_t, char> bytes[] = {
      {0, 'X'}, {6, '4'}, {25, 2}, {second_held, 2}, {second_held + 4, 1}, {model, 2}, {model + 48 + 36, 1}};
  for (const auto& [at, value] : bytes) {
    SCOPED_TRACE(at);
    std::string damaged = good;
    damaged[at] = value;
    dir.write("r", damaged);
    EXPECT_FALSE(read_kept_record(dir.file("r")));
  }
  dir.write("r", good + "x");
  EXPECT_FALSE(read_kept_record(dir.file("r")));
  // A link is not taken for the record it points at.
  dir.write("good", good);
  fs::create_symlink(dir.file("good"), dir.file("link"));
  EXPECT_TRUE(read_kept_record(dir.file("good")));
  EXPECT_FALSE(read_kept_record(dir.file("link")));
}

}  // namespace
}  // namespace qv
