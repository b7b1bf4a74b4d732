/*
 * Tests the client's queue-side rules: whether a project may be added, how queue edits keep each
 * path with its records, the shape and acceptance rules for result paths, and how finished-job
 * lines are parsed. Inputs are built in temporary folders or as literals and checked against
 * expected values.
 */
#include <gtest/gtest.h>

#include "client_fixture.h"
#include "relayjob/client_messages.h"
#include "relayjob/client_session.h"
#include "relayjob/project_queue.h"
#include "relayjob/result_path.h"

namespace qv::relayjob {
namespace {

using qv::test::TempFolder;
using test::kReadyStatus;

TEST(CanAddProject, Table) {
  struct Case {
    const char* name;
    int status_index;  // -1: none changed
    int32_t status_value;
    const char* magic;
    int32_t ready_flag;
    bool with_set;
    bool can_add;
    std::vector<std::string_view> messages;
  };
  // Each case starts from a ready project and changes one thing: a status word, the header magic,
  // the settings' ready flag, or whether the settings file exists. Only header faults add a
  // message.
  const Case cases[] = {
      {"ready project", -1, 0, "SYS100", 1, true, true, {}},
      {"results present", 10, 1, "SYS100", 1, true, false, {}},
      {"mesh only", 6, 1, "SYS100", 1, true, false, {}},
      {"no properties", 7, 0, "SYS100", 1, true, false, {}},
      {"not ready for analysis", -1, 0, "SYS100", 0, true, false, {}},
      {"settings missing", -1, 0, "SYS100", 1, false, false, {}},
      {"older header", -1, 0, "SYS9.0", 1, true, false, {msg::kSysOldVersion}},
      {"older header and not ready", 11, 1, "SYS9.0", 0, true, false, {msg::kSysOldVersion}},
      {"no header magic", -1, 0, "ABC100", 1, true, false, {msg::kSysReadFailed}},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    std::string project = test::write_ready_project(dir);
    int32_t status[13];
    std::copy(std::begin(kReadyStatus), std::end(kReadyStatus), status);
    if (c.status_index >= 0) status[c.status_index] = c.status_value;
    // The header is rewritten after the ready project is made, so the case's status words and
    // magic replace the ready ones.
    test::write_header(project, status, c.magic);
    SetData set = qv::test::mini_settings(0);
    set.ready_flag = c.ready_flag;
    write_set_file(dir.file("mini.set"), set);
    if (!c.with_set) std::filesystem::remove(dir.file("mini.set"));
    CanAddResult result = can_add_project(project);
    EXPECT_EQ(result.can_add, c.can_add) << c.name;
    EXPECT_EQ(result.messages, c.messages) << c.name;
  }
  // A project that cannot be read gives the same message as a header without its magic.
  CanAddResult missing = can_add_project("/nonexistent/p.sys");
  EXPECT_FALSE(missing.can_add);
  EXPECT_EQ(missing.messages, std::vector<std::string_view>{msg::kSysReadFailed});
}

TEST(RelayjobQueue, AddRemoveAndSwapKeepPathsWithTheirRecords) {
  ProjectQueue queue;
  for (const char* path : {"/a.sys", "/b.sys", "/c.sys"}) queue.add(path);
  // The record pointer is taken before the swap, so the check shows the records move together with
  // their path.
  const CQvfilesData* b_records = queue.entry(1).records.get();
  queue.swap_with_next(0);
  EXPECT_EQ(queue.entry(0).path, "/b.sys");
  EXPECT_EQ(queue.entry(0).records.get(), b_records);
  queue.swap_with_next(2);  // no entry after the last
  // Indexes past the end or below zero change nothing, as the count of three shows.
  queue.remove(3);
  queue.remove(-1);
  EXPECT_EQ(queue.count(), 3);
  queue.remove(0);
  EXPECT_EQ(queue.count(), 2);
  // Index 0 held "/b.sys" after the swap, so removing it leaves "/a.sys" first.
  EXPECT_EQ(queue.entry(0).path, "/a.sys");
  EXPECT_TRUE(queue.contains("/c.sys"));
  EXPECT_FALSE(queue.contains("/C.sys"));  // letter case counts
}

TEST(ResultPath, ShapeTable) {
  struct Case {
    std::string path;
    bool well_formed;
  };
  // A well-formed path is absolute and has no "." or ".." parts and no control or NUL bytes. It
  // holds at most 511 bytes: "/" plus 510 passes, "/" plus 511 fails. Dots inside a name are
  // allowed.
  const Case cases[] = {
      {"/data/p/mini.sys", true},
      {"/data/p.v2/mini..sys", true},
      {"", false},
      {"mini.sys", false},
      {"../mini.sys", false},
      {"/data/../etc/mini.sys", false},
      {"/data/./mini.sys", false},
      {"/data/p/..", false},
      {"/data/p\n/mini.sys", false},
      {"/data/p\x1b/mini.sys", false},
      {std::string("/data/p\0/mini.sys", 17), false},
      {"/" + std::string(510, 'a'), true},
      {"/" + std::string(511, 'a'), false},
  };
  for (const Case& c : cases) EXPECT_EQ(result_path_well_formed(c.path), c.well_formed) << c.path;
}

TEST(ResultPath, SubmittedOrAProjectThatCouldBeAdded) {
  TempFolder dir;
  std::string project = test::write_ready_project(dir);
  // A path is acceptable when it is among the submitted ones or names a project that could be
  // added.
  EXPECT_TRUE(result_path_acceptable(project, {}));
  EXPECT_FALSE(result_path_acceptable(dir.file("other.sys"), {}));
  EXPECT_TRUE(result_path_acceptable(dir.file("other.sys"), {dir.file("other.sys")}));
  // A solved project is no longer one that could be added.
  int32_t solved[13];
  std::copy(std::begin(kReadyStatus), std::end(kReadyStatus), solved);
  // Status words 10 and 11 set to 1 make the project solved.
  solved[10] = solved[11] = 1;
  test::write_header(project, solved);
  EXPECT_FALSE(result_path_acceptable(project, {}));
  // A path with ".." is refused even when it was submitted.
  EXPECT_FALSE(result_path_acceptable(dir.path() + "/../x/mini.sys", {dir.path() + "/../x/mini.sys"}));
}

TEST(FinishedLines, ParsedFromTheConnectionsTriples) {
  // Lines come in threes: an entry line giving host, id, end code and result kind, then the path,
  // then text.
  std::vector<FinishedJob> jobs = parse_finished_lines({"No.1 --- from 10.0.0.2 7 -3 1", "/p/a.sys", "text",
                                                        "No.2 --- from 127.0.0.1 9 0 2", "No.5 --- from x 1 1 1",
                                                        "text"});
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].host, "10.0.0.2");
  EXPECT_EQ(jobs[0].id, 7);
  EXPECT_EQ(jobs[0].end_code, -3);
  EXPECT_EQ(jobs[0].result_kind, 1);
  EXPECT_EQ(jobs[0].path, "/p/a.sys");
  // A path line that looks like an entry line stays a path.
  EXPECT_EQ(jobs[1].path, "No.5 --- from x 1 1 1");
  // A lone line that is not an entry line gives no jobs.
  EXPECT_TRUE(parse_finished_lines({"現在、解析済みプロジェクトはありません"}).empty());
}

}  // namespace
}  // namespace qv::relayjob
