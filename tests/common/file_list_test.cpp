/*
 * Checks list_folder_files, which fills a FolderListData with the names of the plain files in one
 * folder and returns 1, or -1 when the folder cannot be listed, and free_file_list, which empties
 * it again. Hidden names, subfolders and dangling links are left out, and the listing stops at
 * kMaxListedFiles names.
 */
#include "common/files/file_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "support/temp_folder.h"

namespace qv {
namespace {

using test::TempFolder;

TEST(ListFolderFiles, PlainFilesOnly) {
  TempFolder dir;
  dir.write("b.bmp", "");
  dir.write("a.bmp", "");
  dir.write(".hidden", "");
  ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0755), 0);
  // A link whose target does not exist is no plain file and must not be counted.
  ASSERT_EQ(::symlink("/nonexistent", dir.file("dangling").c_str()), 0);
  FolderListData list;
  EXPECT_EQ(list_folder_files(dir.path(), list), 1);
  EXPECT_EQ(list.count, 2);
  EXPECT_EQ(list.folder, dir.path());
  // A sorted copy is compared because the listing's order is not fixed; the list itself stays as
  // listed.
  std::vector<std::string> names = list.names;
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.bmp", "b.bmp"}));

  free_file_list(list);
  EXPECT_EQ(list.count, 0);
  EXPECT_TRUE(list.names.empty());
  EXPECT_TRUE(list.folder.empty());
}

TEST(ListFolderFiles, MissingFolderLeavesAnEmptyListing) {
  TempFolder dir;
  FolderListData list;
  // Stale contents prove that a failed listing clears the list rather than keeping old names.
  list.count = 1;
  list.names = {"stale"};
  EXPECT_EQ(list_folder_files(dir.file("missing"), list), -1);
  EXPECT_EQ(list.count, 0);
  EXPECT_TRUE(list.names.empty());
  EXPECT_EQ(list_folder_files(dir.path(), list), 1) << "an empty folder lists fine";
  EXPECT_EQ(list.count, 0);
}

TEST(ListFolderFiles, StopsAtFiveThousandNames) {
  TempFolder dir;
  // The loop writes one file more than the limit, so a count equal to the limit shows the cut.
  for (int i = 0; i <= kMaxListedFiles; ++i) std::ofstream(dir.file("f" + std::to_string(i)));
  FolderListData list;
  EXPECT_EQ(list_folder_files(dir.path(), list), 1);
  EXPECT_EQ(list.count, kMaxListedFiles);
  EXPECT_EQ(list.names.size(), static_cast<std::size_t>(kMaxListedFiles));
}

}  // namespace
}  // namespace qv
