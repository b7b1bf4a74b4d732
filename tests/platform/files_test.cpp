/*
 * Tests the file helpers on real files that each test creates in a temporary folder. They cover
 * case-insensitive name resolution and the listing of other spellings of a name, removing and
 * renaming with and without replacing the target, file status with sizes past 32 bits, the
 * per-entry flags of a folder listing, and joining and splitting paths. The resolution tests rely
 * on a case-sensitive file system, where differently cased names are separate files.
 */
#include "platform/files/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_folder.h"

namespace qv {
namespace {

using test::read_bytes;
using test::TempFolder;

TEST(ResolveInFolder, ExactNameFirstThenTheOneCaseInsensitiveMatch) {
  TempFolder dir;
  dir.write("P01.SET", "upper");
  // With only "P01.SET" present, asking for "p01.set" yields the one case-insensitive match, both
  // by folder and name and by a full path.
  EXPECT_EQ(resolve_in_folder(dir.path(), "p01.set"), dir.file("P01.SET"));
  EXPECT_EQ(resolve_path(dir.file("p01.Set")), dir.file("P01.SET"));

  // Once the exact spelling exists it wins over the other match.
  dir.write("p01.set", "exact");
  EXPECT_EQ(resolve_in_folder(dir.path(), "p01.set"), dir.file("p01.set"));
  // Two spellings other than the asked one: ambiguous, the asked name stays.
  EXPECT_EQ(resolve_in_folder(dir.path(), "P01.Set"), dir.file("P01.Set"));
  // Nothing there: the name to create.
  EXPECT_EQ(resolve_in_folder(dir.path(), "p02.sys"), dir.file("p02.sys"));
}

// For "p.Bdsp" only "p.BDSP" and "p.bdsp" count. The asked name itself, the folder "P.BdSp", the
// FIFO "P.BDsp" and the longer "p.Bdsp2" are all left out.
TEST(ResolveInFolder, OtherSpellingsAreTheRegularFilesOfTheSameNameInAnyCase) {
  TempFolder dir;
  dir.write("p.BDSP", "");
  dir.write("p.bdsp", "");
  dir.write("p.Bdsp", "");
  dir.write("p.Bdsp2", "");         // another name
  make_folder(dir.file("P.BdSp"));  // no file
  ::mkfifo(dir.file("P.BDsp").c_str(), 0600);
  std::vector<std::string> found = other_spellings(dir.file("p.Bdsp"));
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{dir.file("p.BDSP"), dir.file("p.bdsp")}));
  // The name itself need not exist.
  EXPECT_EQ(other_spellings(dir.file("p.BDSP")).size(), 2u);
  // A folder that does not exist has no spellings at all.
  EXPECT_TRUE(other_spellings(dir.file("none/p.Bdsp")).empty());
}

TEST(Files, RemoveFileReportsAbsenceAndSuccess) {
  TempFolder dir;
  std::string path = dir.write("a", "x");
  // The result is 1 when a file was removed and 0 when none was there.
  EXPECT_EQ(remove_file(path), 1);
  EXPECT_EQ(remove_file(path), 0);
  EXPECT_EQ(remove_file(dir.path()), 0) << "a folder is no file";
}

TEST(Files, RenameNoReplaceRefusesAnExistingTarget) {
  TempFolder dir;
  std::string a = dir.write("a", "A"), b = dir.write("b", "B");
  // The refused rename leaves both files untouched, as the next line checks on b.
  EXPECT_FALSE(rename_no_replace(a, b));
  EXPECT_EQ(read_bytes(b), "B");
  EXPECT_TRUE(rename_no_replace(a, dir.file("c")));
  EXPECT_EQ(read_bytes(dir.file("c")), "A");
  // rename_replace does overwrite the existing b.
  EXPECT_TRUE(rename_replace(dir.file("c"), b));
  EXPECT_EQ(read_bytes(b), "A");
}

TEST(Files, StatusHasSixtyFourBitSize) {
  TempFolder dir;
  std::string path = dir.write("big", "");
  // 5 << 30 is 5368709120 bytes, more than 32 bits hold. Truncating the file up to that length
  // leaves a hole, so it takes no disk space.
  ASSERT_EQ(::truncate(path.c_str(), int64_t{5} << 30), 0);  // sparse 5 GiB
  auto status = file_status(path);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->is_regular);
  EXPECT_EQ(status->size, int64_t{5} << 30);
}

TEST(Files, ListFolderMarksHiddenFoldersAndSpecialFiles) {
  TempFolder dir;
  dir.write("plain", "");
  dir.write(".hidden", "");
  make_folder(dir.file("sub"));
  ::mkfifo(dir.file("pipe").c_str(), 0600);
  auto entries = list_folder(dir.path());
  ASSERT_TRUE(entries);
  // Four entries for four things made shows that the listing has no "." or ".." entries.
  ASSERT_EQ(entries->size(), 4u);
  for (const auto& e : *entries) {
    EXPECT_EQ(e.hidden, e.name == ".hidden") << e.name;
    EXPECT_EQ(e.is_folder, e.name == "sub") << e.name;
    // Only the FIFO is marked as system; a plain file and a folder are not.
    EXPECT_EQ(e.system, e.name == "pipe") << e.name;
  }
  EXPECT_FALSE(list_folder(dir.file("none")));
}

TEST(Files, JoinAndSplit) {
  EXPECT_EQ(join_path("/a/", "b"), "/a/b");
  EXPECT_EQ(join_path("/a", "b"), "/a/b");
  EXPECT_EQ(split_path("/a/b/c.x"), std::make_pair(std::string("/a/b"), std::string("c.x")));
  // A file at the root keeps "/" as its folder, while a bare name gets an empty folder.
  EXPECT_EQ(split_path("/c.x"), std::make_pair(std::string("/"), std::string("c.x")));
  EXPECT_EQ(split_path("c.x"), std::make_pair(std::string(""), std::string("c.x")));
}

}  // namespace
}  // namespace qv
