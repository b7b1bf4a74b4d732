#include "platform/files/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "platform/files/held_files.h"
#include "platform/last_error.h"
#include "support/temp_folder.h"

namespace qv {
namespace {

using test::read_bytes;
using test::TempFolder;

bool write_text(const std::string& path, const std::string& text) {
  return replace_file(path, [&](std::FILE* f) { return std::fwrite(text.data(), 1, text.size(), f) == text.size(); });
}

TEST(AtomicFile, CreatesAndReplaces) {
  TempFolder dir;
  std::string path = dir.file("a.set");
  ASSERT_TRUE(write_text(path, "first"));
  ASSERT_TRUE(write_text(path, "second, longer"));
  EXPECT_EQ(read_bytes(path), "second, longer");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"a.set"});
}

TEST(AtomicFile, FailedFillLeavesOldFileAndNoTemporary) {
  TempFolder dir;
  std::string path = dir.write("a.sys", "old bytes");
  EXPECT_FALSE(replace_file(path, [](std::FILE* f) {
    std::fputs("partial", f);
    return false;
  }));
  EXPECT_EQ(read_bytes(path), "old bytes");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"a.sys"});
}

// A file written under a name nothing may have yet takes a free name and
// never the name of anything there: a file, a folder or a dangling link.
TEST(AtomicFile, ANewFileTakesOnlyAFreeName) {
  TempFolder dir;
  const auto write_new = [](const std::string& path) {
    return write_new_file_atomically(path, [](std::FILE* f) { return std::fputs("new", f) >= 0; });
  };
  ASSERT_EQ(write_new(dir.file("free.txt")), 1);
  EXPECT_EQ(read_bytes(dir.file("free.txt")), "new");
  dir.write("file.txt", "someone's");
  ASSERT_EQ(::mkdir(dir.file("folder.txt").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("nowhere", dir.file("link.txt").c_str()), 0);
  for (const char* taken : {"file.txt", "folder.txt", "link.txt", "free.txt"}) {
    SCOPED_TRACE(taken);
    EXPECT_EQ(write_new(dir.file(taken)), -1);
    EXPECT_EQ(last_error_number(), EEXIST);
  }
  EXPECT_EQ(read_bytes(dir.file("file.txt")), "someone's");
  EXPECT_EQ(read_bytes(dir.file("free.txt")), "new");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"file.txt", "folder.txt", "free.txt", "link.txt"}));
}

// Starting the write-back midway keeps the buffered bytes in order and
// leaves the replace itself as it was; a stream without a file takes it too.
TEST(AtomicFile, WritebackMidwayKeepsEveryByte) {
  TempFolder dir;
  std::string path = dir.write("EXEC.BINP", "old bytes");
  ASSERT_TRUE(replace_file(path, [](std::FILE* f) {
    std::fputs("head,", f);
    start_writeback(f);
    std::fputs("tail", f);
    return true;
  }));
  EXPECT_EQ(read_bytes(path), "head,tail");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"EXEC.BINP"});

  char memory[16] = {};
  std::FILE* in_memory = ::fmemopen(memory, sizeof memory, "w");
  ASSERT_NE(in_memory, nullptr);
  std::fputs("abc", in_memory);
  start_writeback(in_memory);
  EXPECT_STREQ(memory, "abc");
  std::fclose(in_memory);
}

// A writer's temporary file is held while in use: a tidy of the same file
// meanwhile leaves it, and takes one a killed writer left.
TEST(AtomicFile, ATemporaryFileInUseIsNotTakenForAbandoned) {
  TempFolder dir;
  const std::string path = dir.write("a.set", "old");
  dir.write(".a.set.qv~k3J9aQ", "left by a killed writer");
  AtomicFile file(path);
  ASSERT_TRUE(file.is_open());
  std::fputs("new", file.stream());
  remove_abandoned_files(path);
  EXPECT_EQ(dir.names().size(), 2u);  // the file and the writer's own temporary file
  EXPECT_TRUE(file.commit());
  EXPECT_EQ(read_bytes(path), "new");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"a.set"});
}

TEST(AtomicFile, KeepsPermissionsOfReplacedFile) {
  TempFolder dir;
  std::string path = dir.write("a.sys", "old");
  ::chmod(path.c_str(), 0640);
  ASSERT_TRUE(write_text(path, "new"));
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(AtomicFile, MissingFolderFails) {
  TempFolder dir;
  EXPECT_FALSE(write_text(dir.file("no/such/folder/a.set"), "x"));
}

// A write that the file-size limit stops mid-way (as on a full disk) must not
// touch the old file. Run in a child so the limit stays there.
TEST(AtomicFile, WriteBeyondFileSizeLimitLeavesOldFile) {
  TempFolder dir;
  std::string old_content(100, 'o');
  std::string path = dir.write("big.geom", old_content);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    bool written = write_text(path, std::string(1 << 20, 'n'));
    ::_exit(written ? 1 : 0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the oversized write was reported as success";
  EXPECT_EQ(read_bytes(path), old_content);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"big.geom"});
}

}  // namespace
}  // namespace qv
