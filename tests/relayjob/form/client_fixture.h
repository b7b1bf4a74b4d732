// Projects and installation roots for the remote client's tests: a mini
// project that passes the can-add tests (optionally with restart files), a
// project noted as submitted, and a root laid out as the program expects,
// with its language file.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "project/exe_fixture.h"
#include "project/kept/model_stamp.h"
#include "project/set_file.h"
#include "project/sys_file.h"
#include "relayjob/client_session.h"
#include "support/fixture_builder.h"
#include "support/temp_folder.h"

namespace qv::relayjob::test {

// Component-status values of a finished model without results.
inline constexpr int32_t kReadyStatus[13] = {1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 0, 0, 1};

// Writes a header with `status` for its first 13 values and `magic`.
inline void write_header(const std::string& sys_path, const int32_t (&status)[13], const char* magic = "SYS100") {
  qv::test::FixtureBuilder b;
  b.magic(magic);                                  // magic
  for (int32_t value : status) b.i32(value);       // status[0..12]
  b.i32s(0, 5);                                    // status[13..17]
  b.i32s(0, 2);                                    // reserved
  std::ofstream(sys_path, std::ios::binary) << b.str();
}

// The bytes of a restart file of `version` (1 or 2) with a tag of its own.
inline std::string restart_bytes(int version, const std::string& tag) {
  qv::test::FixtureBuilder b;
  b.i32(7);                                      // record length
  b.magic(version == 2 ? "R2S6.2" : "R1S6.2");  // magic
  b.bytes(tag);                                  // body
  return b.str();
}

// A mini project "mini.sys" in `dir` that passes the can-add tests. With
// `restart_level` 3 its settings ask for a restart from a version-2 restart
// file, and ".rst", ".sol" and ".shl" lie beside it; with 1 there is none.
inline std::string write_ready_project(const qv::test::TempFolder& dir, int restart_level = 1) {
  SetData set = qv::test::mini_settings(restart_level == 3 ? 1 : 0);
  set.ready_flag = 1;
  set.restart_input = restart_level == 3 ? 1 : 0;
  std::string project = qv::test::write_mini_project(dir, {}, set);
  write_header(project, kReadyStatus);
  if (restart_level == 3) {
    dir.write("mini.rst", restart_bytes(2, "restart of " + dir.path()));
    dir.write("mini.sol", "sol of " + dir.path());
    dir.write("mini.shl", "shl of " + dir.path());
  }
  return project;
}

// Notes `project` as submitted with its model as it is now, as a
// submission does before it writes the solver input: the results of its
// job, listed by the server after this, go into it.
inline void note_submission(ClientSession& session, const std::string& project) {
  ASSERT_TRUE(session.stamps().note(project, model_stamp(project)));
}

// An installation root: the program's folder two levels below it, "temp",
// "temp_batch" and the language file.
class InstallRoot {
 public:
  explicit InstallRoot(const std::string& language = "C") {
    std::filesystem::create_directories(program_folder());
    std::filesystem::create_directories(folder_.file("temp"));
    std::filesystem::create_directories(folder_.file("temp_batch"));
    if (!language.empty()) folder_.write("avsenv", "XP_LANG=" + language + "\n");
  }
  std::string path() const { return folder_.path(); }
  std::string file(const std::string& name) const { return folder_.file(name); }
  std::string program_folder() const { return folder_.file("bin/relayjob"); }
  std::string write(const std::string& name, const std::string& bytes) const { return folder_.write(name, bytes); }

 private:
  qv::test::TempFolder folder_;
};

}  // namespace qv::relayjob::test
