/*
 * Checks the relayjob client's settings file and folder helpers through their public functions. It
 * covers writing and reading the host and port lines, the server's limits on host length and port,
 * and the port edit's text and key filtering. It also covers the folders derived from the program
 * folder and the preferences file, and the removal of numbered solver logs. Each test builds its
 * files in a TempFolder of its own. The reader cases feed one text at a time into a default
 * ClientSettings, so an empty host and port 7285 mean the field was left alone.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "relayjob/client_folders.h"
#include "relayjob/client_messages.h"
#include "relayjob/client_settings.h"
#include "support/temp_folder.h"
#include "support/unreadable_paths.h"

namespace qv::relayjob {
namespace {

using qv::test::read_bytes;
using qv::test::TempFolder;

TEST(ClientSettingsFile, WriterWritesExactlyTheFiveLinesAndReadsBack) {
  TempFolder dir;
  const std::string path = dir.file("relayjob.ini");
  ASSERT_TRUE(write_client_settings(path, {"server.example", 7300}));
  // Both values start in the same column: "HOSTNAME" is 8 characters plus 2 spaces, "PORTNO" 6
  // plus 4, so each value begins at column 10.
  EXPECT_EQ(read_bytes(path), "#\n# Remote-Host setting\n#\nHOSTNAME  server.example\nPORTNO    7300\n");
  ClientSettings back;
  ASSERT_EQ(read_client_settings(path, back), 1);
  EXPECT_EQ(back.host, "server.example");
  EXPECT_EQ(back.port, 7300);

  // An empty host is written as it stands and reads back empty.
  ASSERT_TRUE(write_client_settings(path, {"", 7285}));
  // Starting from non-default values shows which fields the read changes: here only the port.
  ClientSettings empty{"before", 1};
  ASSERT_EQ(read_client_settings(path, empty), 1);
  EXPECT_EQ(empty.host, "before");  // "HOSTNAME" without a value leaves the host
  EXPECT_EQ(empty.port, 7285);
}

TEST(ClientSettingsFile, WriterLeavesTheOldFileWhenItCannotWrite) {
  TempFolder dir;
  // The write fails rather than making the missing folder, and the next line checks that no folder
  // appeared along the way.
  EXPECT_FALSE(write_client_settings(dir.file("missing/relayjob.ini"), {"h", 1}));
  EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
}

TEST(ClientSettingsFile, ReaderCases) {
  struct Case {
    const char* name;
    std::string text;
    std::string host;
    int32_t port;
  };
  // At 200 characters the host is longer than the 127 the server takes, yet the reader keeps it
  // whole; only the 600-character line below is passed over.
  const std::string long_host(200, 'h');
  // Each case shows a reader rule: comment, short and empty lines are passed over, and a later key
  // overrides an earlier one. A key matches as the prefix of the first word (HOSTNAMEX counts),
  // and a port with no number leaves the port alone. A trailing carriage return is dropped, and a
  // negative port is read as it stands.
  const Case cases[] = {
      {"comments and short lines", "#\n# HOSTNAME x\nPO\n\nHOSTNAME  a.b\n", "a.b", 7285},
      {"last line wins", "HOSTNAME one\nPORTNO 1\nHOSTNAME two\nPORTNO 2\n", "two", 2},
      {"prefix of the first word", "HOSTNAMEX h2\nPORTNOS 99\n", "h2", 99},
      {"port without a number", "PORTNO abc\nPORTNO\n", "", 7285},
      {"carriage returns", "HOSTNAME  crlf\r\nPORTNO    8000\r\n", "crlf", 8000},
      {"unknown lines", "SERVER x\nHOST y\n", "", 7285},
      {"long host kept whole", "HOSTNAME " + long_host + "\n", long_host, 7285},
      {"overlong line passed over", "HOSTNAME " + std::string(600, 'x') + "\nPORTNO 5\n", "", 5},
      {"negative port read", "PORTNO -4\n", "", -4},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    ClientSettings settings;
    // dir.write returns the path it wrote; the case name is streamed so a failure names its row.
    ASSERT_EQ(read_client_settings(dir.write("relayjob.ini", c.text), settings), 1) << c.name;
    EXPECT_EQ(settings.host, c.host) << c.name;
    EXPECT_EQ(settings.port, c.port) << c.name;
  }
}

TEST(ClientSettingsFile, MissingOrUnreadableFileChangesNothing) {
  qv::test::UnreadablePaths unreadable;
  std::vector<qv::test::UnreadablePath> paths = unreadable.all();
  // Beside the paths the support code makes unreadable, a path under a folder that does not exist;
  // every one must return 0 and leave both fields as they were.
  paths.push_back({"missing", "/nonexistent/relayjob.ini"});
  for (const qv::test::UnreadablePath& p : paths) {
    SCOPED_TRACE(p.kind);
    ClientSettings untouched{"keep", 9};
    EXPECT_EQ(qv::test::read_without_waiting(p.path, [&] { return read_client_settings(p.path, untouched); }), 0);
    EXPECT_EQ(untouched.host, "keep");
    EXPECT_EQ(untouched.port, 9);
  }
}

TEST(ClientSettingsFile, ServerRefusal) {
  // The host may be up to 127 characters and the port 1 to 65535, both ends included; an empty
  // host is not refused, and an empty string means no refusal.
  EXPECT_EQ(server_refusal({std::string(127, 'h'), 1}), "");
  EXPECT_EQ(server_refusal({"", 65535}), "");
  EXPECT_EQ(server_refusal({std::string(128, 'h'), 7285}), msg::kHostTooLong);
  EXPECT_EQ(server_refusal({"host", 0}), msg::kPortOutOfRange);
  EXPECT_EQ(server_refusal({"host", 65536}), msg::kPortOutOfRange);
  EXPECT_EQ(server_refusal({"host", -4}), msg::kPortOutOfRange);
}

TEST(PortEdit, TextAndKeys) {
  // Empty text keeps the fallback, "-5" gives 0, and text with trailing letters or beyond the
  // integer range gives 1, so "12ab" is not read as 12.
  EXPECT_EQ(port_from_text("7300", 5), 7300);
  EXPECT_EQ(port_from_text("", 5), 5);
  EXPECT_EQ(port_from_text("-5", 5), 0);
  EXPECT_EQ(port_from_text("12ab", 5), 1);
  EXPECT_EQ(port_from_text("99999999999", 5), 1);
  // Enter (13) gives 1, backspace, the digits and the listed punctuation give 0, and every other
  // listed key, a non-ASCII one included, gives -1.
  EXPECT_EQ(filter_port_key(13), 1);
  for (char32_t key : {U'\b', U'%', U'&', U'\'', U'(', U'0', U'9'}) EXPECT_EQ(filter_port_key(key), 0) << static_cast<uint32_t>(key);
  for (char32_t key : {U'a', U'-', U' ', U')', U'\x7f', U'あ'}) EXPECT_EQ(filter_port_key(key), -1) << static_cast<uint32_t>(key);
}

TEST(ClientFolders, DerivedFromTheProgramFolder) {
  // The trailing "/./" is dropped and the root is two levels above the program folder. The last
  // line shows ".." is resolved first: /a/b/../c/d is /a/c/d, whose root is /a.
  ClientFolders folders = make_client_folders("/opt/qv/bin/relayjob/./");
  EXPECT_EQ(folders.program_folder, "/opt/qv/bin/relayjob");
  EXPECT_EQ(folders.root_folder, "/opt/qv");
  EXPECT_EQ(folders.work_folder, "/opt/qv/temp_batch/");
  EXPECT_EQ(folders.solver_input_path, "/opt/qv/temp_batch/relayjob_EXEC.BINP");
  EXPECT_EQ(folders.settings_file_path, "/opt/qv/temp/relayjob.ini");
  EXPECT_EQ(folders.language_file_path, "/opt/qv/avsenv");
  EXPECT_EQ(make_client_folders("/a/b/../c/d").root_folder, "/a");
}

TEST(ClientFolders, WorkFolderFromThePreferences) {
  struct Case {
    std::string value;
    std::string expected;
  };
  // BATCHTEMP_DIR on one line and the folder on the next sets the work folder, with a slash added
  // only when missing; the solver input path follows it.
  for (const Case& c : {Case{"/data/work", "/data/work/"}, Case{"/data/work/", "/data/work/"}}) {
    TempFolder root;
    std::filesystem::create_directories(root.file("temp"));
    root.write("temp/pref.ini", "BATCHTEMP_DIR\n" + c.value + "\n");
    ClientFolders folders = make_client_folders(root.file("bin/relayjob"));
    apply_preferences(folders);
    EXPECT_EQ(folders.work_folder, c.expected) << c.value;
    EXPECT_EQ(folders.solver_input_path, c.expected + kClientSolverInputName) << c.value;
  }
  // With no temp/pref.ini the work folder stays temp_batch under the root, which is the TempFolder
  // itself, two levels above bin/relayjob.
  TempFolder no_pref;
  ClientFolders folders = make_client_folders(no_pref.file("bin/relayjob"));
  apply_preferences(folders);
  EXPECT_EQ(folders.work_folder, no_pref.path() + "/temp_batch/");
}

TEST(ClientFolders, DeletesOnlyTheNumberedSolverLogs) {
  TempFolder dir;
  // Only solv_log. with three digits, in either case, is removed; four digits or a non-digit
  // extension are kept, as is any other file.
  for (const char* name : {"solv_log.000", "SOLV_LOG.017", "solv_log.999", "solv_log.1000", "solv_log.x", "keep.txt"})
    dir.write(name, "x");
  // The folder is passed with its trailing slash.
  delete_solver_logs(dir.path() + "/");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"keep.txt", "solv_log.1000", "solv_log.x"}));
}

}  // namespace
}  // namespace qv::relayjob
