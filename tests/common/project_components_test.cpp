/*
 * Tests the operations on a project's component files, which share one base path and differ by
 * extension. copy_or_delete_components takes a mask of components to copy from project A and a
 * mask of components to delete from B. It returns 1, or -1 when a counted component fails.
 * copy_project copies the components A has, taking .sol only together with .rst. delete_project
 * removes whatever components exist.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/files/file_ops.h"
#include "support/temp_folder.h"

namespace qv {
namespace {

using test::read_bytes;
using test::TempFolder;

// Two projects side by side in one folder.
class ProjectPair : public ::testing::Test {
 protected:
  // Base paths of the two projects; each test writes the component files it needs.
  void SetUp() override {
    a_ = dir_.file("a.sys");
    b_ = dir_.file("b.sys");
  }
  std::vector<std::string> names() const { return dir_.names(); }

  TempFolder dir_;
  std::string a_, b_;
};

TEST_F(ProjectPair, CopyOrDeleteFollowsTheMasks) {
  for (const char* ext : {".sys", ".set", ".Bdsp", ".rst", ".sol"}) dir_.write(std::string("a") + ext, ext);
  for (const char* ext : {".mesh", ".prop", ".shl"}) dir_.write(std::string("b") + ext, "old");
  ComponentMask copy{}, remove{};
  // Index 14 groups .rst, .sol and .shl. Copying that group wins over deleting it, so b.rst and
  // b.sol are copied, while b.shl, which A lacks, stays. b.mesh is deleted.
  copy[0] = copy[1] = copy[10] = copy[14] = 1;  // .sys .set .Bdsp and the restart group
  remove[5] = remove[14] = 1;                   // .mesh; the restart group loses to the copy
  EXPECT_EQ(copy_or_delete_components(copy, a_, remove, b_), 1)
      << "missing .shl and .Adsp of A are not counted";
  EXPECT_EQ(names(), (std::vector<std::string>{"a.Bdsp", "a.rst", "a.set", "a.sol", "a.sys", "b.Bdsp",
                                               "b.prop", "b.rst", "b.set", "b.shl", "b.sol", "b.sys"}));
  // The content shows that b.rst came from a.rst.
  EXPECT_EQ(read_bytes(dir_.file("b.rst")), ".rst");

  copy = {};
  // .prop belongs to index 7 and is counted, so A lacking it gives -1.
  copy[7] = 1;  // A has no .prop: a counted failure
  EXPECT_EQ(copy_or_delete_components(copy, a_, remove, b_), -1);
}

// Every one of the nineteen steps, made to fail alone (A lacks that one
// component of the flag copied): only the counted steps fail the walk.
TEST_F(ProjectPair, EachStepCountsOrNotByTheTable) {
  // Each row gives a component's mask index, its extension and whether its failure counts. A gets
  // every other file of the same index, so exactly that one copy fails.
  struct Step {
    int flag;
    const char* ext;
    bool counted;
  } steps[] = {
      {14, ".rst", true},   {14, ".sol", false},  {14, ".shl", false}, {13, ".log", false}, {11, ".Astr", false},
      {10, ".Adsp", false}, {11, ".Bstr", true},  {10, ".Bdsp", true}, {9, ".cond", true},  {8, ".forc", true},
      {7, ".prop", true},   {12, ".phan", true},  {6, ".geom", true},  {5, ".mesh", true},  {4, ".roi", true},
      {3, ".ctm", true},    {2, ".pai", true},    {1, ".set", true},   {0, ".sys", true},
  };
  for (const Step& failing : steps) {
    SCOPED_TRACE(failing.ext);
    TempFolder dir;
    for (const Step& s : steps)
      if (s.flag == failing.flag && s.ext != failing.ext) dir.write(std::string("a") + s.ext, s.ext);
    ComponentMask copy{}, remove{};
    copy[static_cast<std::size_t>(failing.flag)] = 1;
    EXPECT_EQ(copy_or_delete_components(copy, dir.file("a.sys"), remove, dir.file("b.sys")),
              failing.counted ? -1 : 1);
  }
}

// a.sol is skipped while A has no .rst; once a.rst exists, b.sol is copied along with it.
TEST_F(ProjectPair, CopyProjectTakesWhatExists) {
  for (const char* ext : {".sys", ".set", ".geom", ".log", ".Astr", ".Bstr"}) dir_.write(std::string("a") + ext, ext);
  dir_.write("a.sol", "no restart file, so not copied");
  EXPECT_EQ(copy_project(a_, b_), 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"a.Astr", "a.Bstr", "a.geom", "a.log", "a.set", "a.sol", "a.sys",
                                               "b.Astr", "b.Bstr", "b.geom", "b.log", "b.set", "b.sys"}));
  EXPECT_EQ(read_bytes(dir_.file("b.geom")), ".geom");

  dir_.write("a.rst", "r");
  EXPECT_EQ(copy_project(a_, b_), 1);
  EXPECT_EQ(read_bytes(dir_.file("b.sol")), "no restart file, so not copied");
}

TEST_F(ProjectPair, CopyProjectCountsAFailedComponent) {
  dir_.write("a.sys", "s");
  dir_.write("a.set", "t");
  // A folder named b.set makes that single copy fail while the rest go ahead.
  ASSERT_EQ(::mkdir(dir_.file("b.set").c_str(), 0755), 0);  // cannot be replaced by a file
  EXPECT_EQ(copy_project(a_, b_), -1);
  EXPECT_EQ(read_bytes(dir_.file("b.sys")), "s") << "the other components are still copied";
}

// The ".SET" file is still removed. other.sys has another base name and stays.
TEST_F(ProjectPair, DeleteProjectRemovesEveryComponent) {
  for (const char* ext : {".sys", ".SET", ".rst", ".sol", ".shl", ".log", ".Adsp", ".phan"})
    dir_.write(std::string("a") + ext, "");
  dir_.write("other.sys", "");
  EXPECT_EQ(delete_project(a_), 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"other.sys"}));
  EXPECT_EQ(delete_project(a_), 1) << "nothing left is no failure";
}

}  // namespace
}  // namespace qv
