// An installation root for the batch runner's tests, in a fresh folder whose
// names hold blanks and non-ASCII characters: the program folder with the
// outside-program stand-ins, the language file, the preferences naming the
// work folder and the ICEM folder, and helpers that write projects.
#pragma once

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "jobdeck/runner_setup.h"
#include "jobdeck/runner_state.h"
#include "outside_programs/standin_kit.h"
#include "project/set_file.h"
#include "project/sys_file.h"
#include "support/temp_folder.h"

namespace jobdeck::test {

using qv::test::TempFolder;

inline constexpr int32_t kMeshStatus[13] = {1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1};
inline constexpr int32_t kAnalysisStatus[13] = {1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 0, 0, 1};

struct RunnerFixture {
  TempFolder temp;
  std::string root = temp.file("root é");
  std::string program_folder = root + "/bin/jobdeck";
  std::string work = root + "/work 作業";
  std::string icem = root + "/icem cfd";

  // `pref` is the preferences file's text; "" writes none.
  explicit RunnerFixture(const std::string& language = "C", const std::string& pref = "default") {
    namespace fs = std::filesystem;
    fs::create_directories(program_folder);
    fs::create_directories(work);
    fs::create_directories(icem + "/bin");
    fs::create_directories(root + "/temp");
    qv::standin::install_outside_programs(program_folder);
    qv::standin::install_outside_programs(icem + "/bin");
    write(root + "/avsenv", "XP_LANG=" + language + "\n");
    if (pref == "default")
      write(root + "/temp/pref.ini", "BATCHTEMP_DIR\n" + work + "\nMESH_DIR\n" + icem + "\n");
    else if (!pref.empty())
      write(root + "/temp/pref.ini", pref);
  }

  static void write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // A project "<folder>/<name>.sys" with a header of `magic` and status
  // values `status` (the rest 0) and settings with `ready` and the mesher
  // value; `folder` is made when missing. Returns the ".sys" path.
  std::string project(const std::string& folder, const std::string& name, const int32_t (&status)[13],
                      const char* magic = "SYS100", int32_t ready = 1, double mesher_value = 0.25,
                      int32_t restart = 0) const {
    std::filesystem::create_directories(folder);
    qv::SysData sys = qv::new_project_sys_data();
    std::memset(sys.magic, 0, sizeof sys.magic);
    std::memcpy(sys.magic, magic, std::min(std::strlen(magic), sizeof sys.magic));
    for (int i = 0; i < qv::kSysStatusCount; ++i) sys.status[i] = i < 13 ? status[i] : 0;
    const std::string base = folder + "/" + name;
    qv::write_sys_file(base + ".sys", sys);
    qv::SetData set = qv::new_project_set_data();
    set.ready_flag = ready;
    set.table_real_a[1] = mesher_value;
    set.restart_input = restart;
    qv::write_set_file(base + ".set", set);
    return base + ".sys";
  }

  // A runner state as the program in program_folder sets it up.
  RunnerState state() const {
    RunnerState s;
    set_up_runner_paths(s, program_folder);
    return s;
  }
};

}  // namespace jobdeck::test
