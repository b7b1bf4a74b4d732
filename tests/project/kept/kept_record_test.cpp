// The record of a kept set read as outside input: what a keep wrote reads
// back, in the earlier layout too, and anything else is refused whole.
#include "project/kept/kept_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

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
  record.model->header = 0x0123456789abcdefull;
  record.model->settings = 42;
  return record;
}

// A record says the model its results came from; one of the earlier
// layout, which did not, reads with the model unknown.
TEST(KeptRecord, ReadsBackWhatWasWrittenAndRefusesEveryPrefix) {
  TempFolder dir;
  KeptRecord without_model = sample_record();
  without_model.model.reset();
  for (const KeptRecord& record : {sample_record(), without_model}) {
    SCOPED_TRACE(record.model ? "with the model" : "the earlier layout");
    ASSERT_TRUE(write_kept_record(dir.file("r"), record));
    EXPECT_EQ(read_bytes(dir.file("r")).substr(0, 7), record.model ? "QVKEPT2" : "QVKEPT1");
    EXPECT_EQ(read_kept_record(dir.file("r")), record);
    test::expect_every_prefix_refused(read_bytes(dir.file("r")), [](const std::string& path) {
      return read_kept_record(path) ? 1 : -1;
    });
  }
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
  // identity, a model's presence flag of 2, a byte left over. Offsets:
  // magic 0, time 8, name 16 (4 + 5), mark-solved 25; the model's 9
  // identities and 2 digests (348 bytes) close the record.
  ASSERT_TRUE(write_kept_record(dir.file("r"), sample_record()));
  const std::string good = read_bytes(dir.file("r"));
  const std::size_t model = good.size() - (9 * 36 + 2 * 12);
  // The second held result (absent) follows the first of the six.
  const std::size_t second_held = model - 6 * 36 + 36;
  const std::pair<std::size_t, char> bytes[] = {
      {0, 'X'}, {6, '3'}, {25, 2}, {second_held, 2}, {second_held + 4, 1}, {model, 2}};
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
