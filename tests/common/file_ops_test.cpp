/*
 * Checks the file helpers, which return 1 on success and -1 on failure, with some deletes
 * returning 0 when there is nothing to remove. They cover queries, copies, moves, appends, swaps,
 * and component helpers that act on the file beside a given path with its extension replaced. When
 * the exact spelling is missing, names are matched without regard to case, so a file written under
 * other case is found and an existing file keeps its own spelling when rewritten. Failures must
 * leave the destination as it was and leave no temporary files behind.
 */
#include "common/files/file_ops.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>

#include "support/temp_folder.h"

namespace qv {
namespace {

using test::read_bytes;
using test::TempFolder;

TEST(FileQueries, ExistsSizeAndTime) {
  TempFolder dir;
  const std::string path = dir.write("P01.SYS", std::string(1234, 'x'));
  EXPECT_EQ(file_exists(path), 1);
  // Lookup falls back to a case-insensitive match when the exact name is missing.
  EXPECT_EQ(file_exists(dir.file("p01.sys")), 1) << "another program's case is found";
  EXPECT_EQ(file_exists(dir.path()), -1) << "a folder is no file";
  EXPECT_EQ(file_exists(dir.file("none")), -1);
  EXPECT_EQ(file_exists(""), -1);

  // Starting at -1 shows that a failed query writes 0 rather than leaving the old value.
  float size = -1;
  EXPECT_EQ(get_file_size(path, size), 1);
  EXPECT_EQ(size, 1234.0f);
  EXPECT_EQ(get_file_size(dir.file("none"), size), -1);
  EXPECT_EQ(size, 0.0f);

  std::string text = "stale";
  EXPECT_EQ(get_file_time_text(dir.file("none"), text), -1);
  EXPECT_EQ(text, "");
  EXPECT_EQ(get_file_time_text(path, text), 1);
  // Only fixed positions are checked, since the text depends on the file's time; they match the
  // 24-character form of C's asctime without its newline.
  ASSERT_EQ(text.size(), 24u) << text;
  EXPECT_EQ(text[3], ' ');
  EXPECT_EQ(text[13], ':');
  EXPECT_EQ(text[16], ':');
}

TEST(FileQueries, SizeComesFromTheSixtyFourBitSize) {
  TempFolder dir;
  const std::string path = dir.write("big", "");
  // Truncating upward makes a sparse file of five times 2^30 bytes without using disk space; that
  // size does not fit in 32 bits.
  ASSERT_EQ(::truncate(path.c_str(), int64_t{5} << 30), 0);  // sparse 5 GiB
  float size = 0;
  EXPECT_EQ(get_file_size(path, size), 1);
  // Five times 2^30 is exactly representable as a float, so exact equality holds.
  EXPECT_EQ(size, 5368709120.0f);
}

TEST(CopyFile, CopiesAndReplaces) {
  TempFolder dir;
  const std::string payload(3'000'000, 'q');
  const std::string from = dir.write("a.bin", payload);
  EXPECT_EQ(copy_file(from, dir.file("b.bin")), 1);
  EXPECT_EQ(read_bytes(dir.file("b.bin")), payload);

  dir.write("C.BIN", "old");
  // C.BIN already exists, so copying to c.bin rewrites C.BIN and creates no second spelling.
  EXPECT_EQ(copy_file(from, dir.file("c.bin")), 1);
  EXPECT_EQ(read_bytes(dir.file("C.BIN")), payload) << "rewritten under its existing name";
  EXPECT_FALSE(std::filesystem::exists(dir.file("c.bin")));

  EXPECT_EQ(copy_file(dir.write("empty", ""), dir.file("e2")), 1);
  EXPECT_EQ(read_bytes(dir.file("e2")), "");
}

TEST(CopyFile, OntoItselfFailsAndKeepsTheFile) {
  TempFolder dir;
  const std::string path = dir.write("a.sys", "content");
  EXPECT_EQ(copy_file(path, path), -1);
  // The same file reached by another case, or through a "/./" segment, is still refused, so the
  // source is never truncated by copying onto itself.
  EXPECT_EQ(copy_file(path, dir.file("A.SYS")), -1) << "the same file under another case";
  EXPECT_EQ(copy_file(path, dir.path() + "/./a.sys"), -1);
  EXPECT_EQ(read_bytes(path), "content");
}

TEST(CopyFile, FailuresLeaveTheDestinationAlone) {
  TempFolder dir;
  const std::string target = dir.write("t", "good");
  EXPECT_EQ(copy_file(dir.file("missing"), target), -1);
  EXPECT_EQ(copy_file(dir.path(), target), -1) << "a folder cannot be read as a file";
  EXPECT_EQ(read_bytes(target), "good");
  // The destination's folder does not exist, so nothing can be written.
  EXPECT_EQ(copy_file(dir.write("s", "x"), dir.file("no/such/folder")), -1);
}

TEST(CopyFile, AFailedWriteLeavesTheOldFileAndNoTemporary) {
  TempFolder dir;
  const std::string from = dir.write("big", std::string(200'000, 'b'));
  const std::string target = dir.write("t", "good");
  struct rlimit old_limit;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  // SIGXFSZ is ignored so that exceeding the limit makes the write fail with an error instead of
  // ending the process.
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old_limit;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int result = copy_file(from, target);
  // Limit and handler are restored before any check, so a failed expectation cannot leave them set
  // for later tests.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(read_bytes(target), "good");
  // Only the two original names remain, so no temporary file from the copy was left behind.
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"big", "t"}));
}

TEST(Components, ExistCopyMoveDelete) {
  TempFolder dir;
  const std::string a = dir.file("p01.sys"), b = dir.file("p02.sys");
  dir.write("p01.SET", "settings");
  // The component of p01.sys with ".set" is p01.SET, found by its case-insensitive spelling.
  EXPECT_EQ(component_exists(a, ".set"), 1);
  EXPECT_EQ(component_exists(a, ".prop"), -1);
  EXPECT_EQ(component_exists("", ".set"), -1);

  EXPECT_EQ(copy_component(a, b, ".set"), 1);
  EXPECT_EQ(read_bytes(dir.file("p02.set")), "settings");
  EXPECT_EQ(copy_component(a, b, ".prop"), -1);
  EXPECT_EQ(copy_component("", b, ".set"), -1);

  dir.write("p02.SET", "older");  // now two spellings beside p02: exact one wins
  EXPECT_EQ(move_component(a, b, ".set"), 1);
  EXPECT_EQ(read_bytes(dir.file("p02.set")), "settings");
  EXPECT_EQ(component_exists(a, ".set"), -1);

  EXPECT_EQ(delete_component(b, ".set"), 1);
  // Each call removes one spelling, exact first; once none is left the result is 0, while an empty
  // path gives -1.
  EXPECT_EQ(delete_component(b, ".set"), 1) << "then the other spelling";
  EXPECT_EQ(delete_component(b, ".set"), 0);
  EXPECT_EQ(delete_component("", ".set"), -1);
}

TEST(Components, TextCopyWritesCrLf) {
  TempFolder dir;
  dir.write("p01.log", "a\r\nb\nc\r\rd");
  EXPECT_EQ(copy_component_text(dir.file("p01.sys"), dir.file("p02.sys"), ".log"), 1);
  // Line ends are rewritten: CRLF stays, a lone LF becomes CRLF, and lone CRs are dropped, so
  // "c\r\rd" becomes "cd".
  EXPECT_EQ(read_bytes(dir.file("p02.log")), "a\r\nb\r\ncd");
  EXPECT_EQ(copy_component_text(dir.file("p03.sys"), dir.file("p02.sys"), ".log"), -1);
  // A missing source leaves the earlier copy untouched.
  EXPECT_EQ(read_bytes(dir.file("p02.log")), "a\r\nb\r\ncd");
}

TEST(MoveFile, ReplacesOnlyWhenTheMoveCanSucceed) {
  TempFolder dir;
  const std::string target = dir.write("t", "keep me");
  EXPECT_EQ(move_file(dir.file("missing"), target), -1);
  EXPECT_EQ(read_bytes(target), "keep me") << "the destination outlives a failed move";

  const std::string from = dir.write("f", "new");
  EXPECT_EQ(move_file(from, dir.file("T")), 1) << "T resolves to the existing t";
  EXPECT_EQ(read_bytes(target), "new");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"t"}));

  // Unlike copy_file, moving a file onto itself succeeds and keeps the content.
  EXPECT_EQ(move_file(target, target), 1);
  EXPECT_EQ(read_bytes(target), "new");
}

TEST(MoveFile, CrossesFileSystems) {
  TempFolder dir;
  if (!std::filesystem::is_directory("/dev/shm")) GTEST_SKIP() << "no second file system";
  struct stat here, shm;
  ASSERT_EQ(::stat(dir.path().c_str(), &here), 0);
  ASSERT_EQ(::stat("/dev/shm", &shm), 0);
  // Without a second file system a plain rename would succeed, and the crossing path would go
  // untested.
  if (here.st_dev == shm.st_dev) GTEST_SKIP() << "/dev/shm is on the same file system";
  // The process id keeps the name apart from other runs at once.
  const std::string from = "/dev/shm/qv_move_" + std::to_string(::getpid());
  { std::ofstream(from, std::ios::binary) << "travels"; }
  EXPECT_EQ(move_file(from, dir.file("arrived")), 1);
  EXPECT_EQ(read_bytes(dir.file("arrived")), "travels");
  EXPECT_FALSE(std::filesystem::exists(from));
}

TEST(DeleteFile, Codes) {
  TempFolder dir;
  EXPECT_EQ(delete_file(dir.write("x", "")), 1);
  EXPECT_EQ(delete_file(dir.file("x")), 0);
  // An empty path gives 0 here, where delete_component gives -1.
  EXPECT_EQ(delete_file(""), 0);
  dir.write("Y", "");
  EXPECT_EQ(delete_file(dir.file("y")), 1);
  EXPECT_TRUE(dir.names().empty());
}

TEST(AppendFile, AppendsCreatesAndRefusesItself) {
  TempFolder dir;
  const std::string a = dir.write("a", "tail");
  EXPECT_EQ(append_file(a, dir.file("b")), 1);
  EXPECT_EQ(append_file(a, dir.file("b")), 1);
  EXPECT_EQ(read_bytes(dir.file("b")), "tailtail");
  EXPECT_EQ(append_file(dir.file("missing"), dir.file("b")), -1);
  // Appending a file to itself is refused, and the file keeps its single copy of the text.
  EXPECT_EQ(append_file(a, a), -1);
  EXPECT_EQ(read_bytes(a), "tail");
  EXPECT_EQ(append_file(a, dir.file("no/folder")), -1);
}

TEST(SwapFiles, ExchangesAndStopsAtTheFirstFailure) {
  TempFolder dir;
  const std::string a = dir.write("a", "A"), b = dir.write("b", "B");
  EXPECT_EQ(swap_files(a, b), 1);
  EXPECT_EQ(read_bytes(a), "B");
  EXPECT_EQ(read_bytes(b), "A");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"a", "b"}));

  // A is missing: B has gone to its third name when the second step fails.
  EXPECT_EQ(swap_files(dir.file("missing"), b), -1);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"a", "b.tt"}));
  EXPECT_EQ(read_bytes(dir.file("b.tt")), "A");

  // A stale third name is never overwritten.
  dir.write("b", "B2");
  // Because b.tt already exists the swap fails before touching anything: b keeps its new text and
  // b.tt its old one.
  EXPECT_EQ(swap_files(a, b), -1);
  EXPECT_EQ(read_bytes(dir.file("b.tt")), "A");
  EXPECT_EQ(read_bytes(b), "B2");
  // Swapping a file with itself also fails, leaving it unchanged.
  EXPECT_EQ(swap_files(a, a), -1);
  EXPECT_EQ(read_bytes(a), "B");
}

}  // namespace
}  // namespace qv
