/*
 * Tests the path helpers that split, rebuild and normalise paths in two styles. In Windows style
 * "\" separates unless it is the trail byte 0x5C of a Shift-JIS double-byte character. In POSIX
 * style "\" is an ordinary character. Table rows give each helper a path and a style and compare
 * the output string and the return code: 1 on success, 0 on an empty input, -1 on a refusal or a
 * missing extension. The folder builders run against a real temporary folder because they also
 * check that the folder exists.
 */
#include "common/files/paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_folder.h"

namespace qv {
namespace {

using test::TempFolder;
// Short names for the two styles so each table row fits on one line.
constexpr auto kWin = PathStyle::Windows;
constexpr auto kPosix = PathStyle::Posix;
const std::string kHyo = "\x95\x5C";  // "表" in CP932, trail byte 0x5C

// One path with the results expected from all three extension helpers under one style.
struct ExtensionCase {
  std::string path;
  PathStyle style;
  std::string replaced;   // with ".set"
  std::string base;
  std::string extension;  // "" when get_extension gives -1
};

// The Windows examples and their POSIX twins.
const ExtensionCase kExtensionCases[] = {
    {"c:\\data\\p01.sys", kWin, "c:\\data\\p01.set", "p01", ".sys"},
    {"/data/p01.sys", kPosix, "/data/p01.set", "p01", ".sys"},
    {"c:\\scan.old\\p01", kWin, "c:\\scan.old\\p01.set", "p01", ""},
    {"/scan.old/p01", kPosix, "/scan.old/p01.set", "p01", ""},
    {"c:/scan.old/p01", kWin, "c:/scan.old/p01.set", "p01", ""},
    {"/h/scan.old/p01", kPosix, "/h/scan.old/p01.set", "p01", ""},
    {"p01", kWin, "p01.set", "p01", ""},
    {"p01", kPosix, "p01.set", "p01", ""},
    {"c:\\a.b\\p01.tar.sys", kWin, "c:\\a.b\\p01.tar.set", "p01.tar", ".sys"},
    // The trail byte 0x5C of "表" is no separator: the "." before it counts.
    {"c:\\d\\x." + kHyo, kWin, "c:\\d\\x.set", "x", "." + kHyo},
    {"c:\\d." + kHyo + "\\x", kWin, "c:\\d." + kHyo + "\\x.set", "x", ""},
    // In POSIX style "\" is an ordinary character.
    {"/d/a.b\\c", kPosix, "/d/a.set", "a", ".b\\c"},
};

// The three helpers share one output string. It is reset to "untouched" before replace_extension
// and get_extension, so a helper that writes nothing shows up. A "." inside a folder name, as in
// "scan.old", is never taken for the file's extension.
TEST(ExtensionRule, ReplaceBaseNameAndExtension) {
  for (const auto& c : kExtensionCases) {
    SCOPED_TRACE(c.path);
    std::string out = "untouched";
    EXPECT_EQ(replace_extension(c.path, ".set", out, c.style), 1);
    EXPECT_EQ(out, c.replaced);
    EXPECT_EQ(get_base_name(c.path, out, c.style), 1);
    EXPECT_EQ(out, c.base);
    out = "untouched";
    // A path with no extension gives -1 and must not write; "/scan.old/p01" yields -1 and out
    // stays "untouched".
    EXPECT_EQ(get_extension(c.path, out, c.style), c.extension.empty() ? -1 : 1);
    EXPECT_EQ(out, c.extension.empty() ? "untouched" : c.extension);
  }
}

// Empty input gives 0 from all three helpers and writes nothing. The 511-byte limit applies both
// to the input path and to the result.
TEST(ExtensionRule, EmptyPathLeavesTheOutputAndLongPathsAreRefused) {
  std::string out = "kept";
  EXPECT_EQ(replace_extension("", ".set", out), 0);
  EXPECT_EQ(get_base_name("", out), 0);
  EXPECT_EQ(get_extension("", out), 0);
  EXPECT_EQ(out, "kept");

  // 1 + 506 + 4 = 511 bytes, the longest path accepted.
  const std::string at_limit = "/" + std::string(506, 'a') + ".sys";  // 511 bytes
  EXPECT_EQ(replace_extension(at_limit, ".set", out), 1);
  EXPECT_EQ(out.size(), 511u);
  EXPECT_EQ(replace_extension(at_limit + "x", ".set", out), -1) << "512 bytes are refused";
  // Swapping ".sys" for ".sets" makes the result 511 − 4 + 5 = 512 bytes, so the input fits but
  // the output does not.
  EXPECT_EQ(replace_extension(at_limit, ".sets", out), -1) << "a result over 511 bytes is refused";
  EXPECT_EQ(out.size(), 511u) << "a refusal leaves the output as it was";
}

// get_file_name and get_folder_path cut at the last separator of the given style, while
// get_slash_folder_path looks only for "/". When no separator is found, each gives the whole path
// back, as the "b.txt" and "d:/a/b.txt" rows show.
TEST(Splitters, FileAndFolderParts) {
  struct Case {
    std::string path;
    PathStyle style;
    std::string file, folder, slash_folder;
  };
  // In the third row the only separator counted is the one after "c:". The 0x5C inside kHyo
  // belongs to the character, so the folder is "c:" and the file name starts at kHyo.
  const Case cases[] = {
      {"c:\\data\\p01.sys", kWin, "p01.sys", "c:\\data", "c:\\data\\p01.sys"},
      {"/data/p01.sys", kPosix, "p01.sys", "/data", "/data"},
      {"c:\\" + kHyo + "x", kWin, kHyo + "x", "c:", "c:\\" + kHyo + "x"},
      {kHyo + "x", kWin, kHyo + "x", kHyo + "x", kHyo + "x"},
      {"d:/a/b.txt", kWin, "d:/a/b.txt", "d:/a/b.txt", "d:/a"},
      {"b.txt", kPosix, "b.txt", "b.txt", "b.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string out;
    EXPECT_EQ(get_file_name(c.path, out, c.style), 1);
    EXPECT_EQ(out, c.file);
    EXPECT_EQ(get_folder_path(c.path, out, c.style), 1);
    EXPECT_EQ(out, c.folder);
    EXPECT_EQ(get_slash_folder_path(c.path, out), 1);
    EXPECT_EQ(out, c.slash_folder);
  }
  // Empty paths give 0 and leave out as it was; copy_nonempty_path copies any other path
  // unchanged.
  std::string out = "kept";
  EXPECT_EQ(get_file_name("", out), 0);
  EXPECT_EQ(get_folder_path("", out), 0);
  EXPECT_EQ(get_slash_folder_path("", out), 0);
  EXPECT_EQ(copy_nonempty_path("", out), 0);
  EXPECT_EQ(out, "kept");
  EXPECT_EQ(copy_nonempty_path("/a/b", out), 1);
  EXPECT_EQ(out, "/a/b");
}

// Trailing separators, blanks and line ends are stripped as the rows show, with differences
// between the styles. In Windows style "/" becomes "\" and a lone trailing "\r" stays. A lone root
// separator is kept. An empty path gives "c:" in Windows style but stays empty in POSIX style.
TEST(NormalizeFolderPath, WindowsAndPosixRules) {
  struct Case {
    std::string path;
    PathStyle style;
    std::string expected;
  };
  const Case cases[] = {
      {"", kWin, "c:"},
      {"d:\\data\\", kWin, "d:\\data"},
      {"c:/x/ ", kWin, "c:\\x"},
      {"c:\\x\\ \n", kWin, "c:\\x"},
      {"\\", kWin, "\\"},
      {"c:\\x\r", kWin, "c:\\x\r"},
      // The trail byte of "表" is part of the name, not a separator.
      {"d:\\" + kHyo, kWin, "d:\\" + kHyo},
      {"d:\\" + kHyo + "\\\\", kWin, "d:\\" + kHyo},
      {"", kPosix, ""},
      {"/", kPosix, "/"},
      {"/data/ \r\n", kPosix, "/data"},
      {"/data//", kPosix, "/data"},
      {"/data\\", kPosix, "/data\\"},
      {"  ", kPosix, " "},
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_folder_path(c.path, c.style), c.expected) << c.path;
}

// In Windows style each separator "\" becomes "/", but a trail byte 0x5C is left alone. In POSIX
// style the path comes back unchanged.
TEST(MakeSlashPath, OnlyWindowsSeparatorsChange) {
  EXPECT_EQ(make_slash_path("c:\\" + kHyo + "\\a", kWin), "c:/" + kHyo + "/a");
  EXPECT_EQ(make_slash_path("/a\\b", kPosix), "/a\\b");
}

// The builders join folder and file name with one separator, as dir.file does by default and "\"
// in Windows style. No separator is added when the folder already ends in one of that style.
TEST(FolderBuilders, JoinAnExistingFolder) {
  TempFolder dir;
  std::string out = "kept";
  EXPECT_EQ(make_temp_project_path(dir.path(), out), 1);
  EXPECT_EQ(out, dir.file("qv_tmp.sys"));
  EXPECT_EQ(make_temp_project_path(dir.path() + "/", out), 1);
  EXPECT_EQ(out, dir.file("qv_tmp.sys")) << "no second separator";
  // The number is written with three digits, so 7 becomes "no007.tmp".
  EXPECT_EQ(make_numbered_temp_path(dir.path(), 7, out), 1);
  EXPECT_EQ(out, dir.file("no007.tmp"));
  EXPECT_EQ(make_folder_file_path(dir.path(), "p01", ".sys", out), 1);
  EXPECT_EQ(out, dir.file("p01.sys"));

  // Windows style on the same folder: "\" joins, unless the folder already
  // ends in one that is a character of its own.
  EXPECT_EQ(make_temp_project_path(dir.path(), out, kWin), 1);
  EXPECT_EQ(out, dir.path() + "\\qv_tmp.sys");
  // On POSIX "\" is a legal name character, so this folder really ends in one. Windows style
  // counts it as the separator and adds none.
  const std::string ends_in_backslash = dir.file("a\\");
  std::filesystem::create_directory(ends_in_backslash);
  EXPECT_EQ(make_folder_file_path(ends_in_backslash, "n", ".x", out, kWin), 1);
  EXPECT_EQ(out, ends_in_backslash + "n.x");
  // This name also ends in byte 0x5C, but as the trail of kHyo it is no separator, so "\" is still
  // added.
  const std::string ends_in_hyo = dir.file("d" + kHyo);
  std::filesystem::create_directory(ends_in_hyo);
  EXPECT_EQ(make_folder_file_path(ends_in_hyo, "n", ".x", out, kWin), 1);
  EXPECT_EQ(out, ends_in_hyo + "\\n.x") << "the trail byte 0x5C is no separator";
}

// Numbers 0 to 999 are accepted, and a number outside that range gives 0, as an empty folder does.
// A missing folder, a plain file in its place, or a joined path that is too long gives -1. out
// stays "kept" through all of these.
TEST(FolderBuilders, NumberRangeMissingFolderAndLength) {
  TempFolder dir;
  std::string out = "kept";
  EXPECT_EQ(make_numbered_temp_path(dir.path(), 0, out), 1);
  EXPECT_EQ(out, dir.file("no000.tmp"));
  EXPECT_EQ(make_numbered_temp_path(dir.path(), 999, out), 1);
  EXPECT_EQ(out, dir.file("no999.tmp"));
  out = "kept";
  EXPECT_EQ(make_numbered_temp_path(dir.path(), -1, out), 0);
  EXPECT_EQ(make_numbered_temp_path(dir.path(), 1000, out), 0);
  EXPECT_EQ(make_numbered_temp_path("", 1, out), 0);
  EXPECT_EQ(make_temp_project_path("", out), 0);
  EXPECT_EQ(make_folder_file_path("", "a", ".b", out), 0);

  const std::string missing = dir.file("missing");
  EXPECT_EQ(make_temp_project_path(missing, out), -1);
  EXPECT_EQ(make_numbered_temp_path(missing, 1, out), -1);
  EXPECT_EQ(make_folder_file_path(missing, "a", ".b", out), -1);
  EXPECT_EQ(make_folder_file_path(dir.write("file", ""), "a", ".b", out), -1) << "a file is no folder";
  // A 600-byte name makes the joined path too long, so the build is refused.
  EXPECT_EQ(make_folder_file_path(dir.path(), std::string(600, 'n'), ".b", out), -1);
  EXPECT_EQ(out, "kept");
}

}  // namespace
}  // namespace qv
