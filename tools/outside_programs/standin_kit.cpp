#include "outside_programs/standin_kit.h"

#include <filesystem>
#include <fstream>

#include "common/programs/outside_programs.h"

namespace qv::standin {

namespace fs = std::filesystem;

bool install_outside_programs(const std::string& folder) {
  for (std::string_view name : kOutsidePrograms) {
    std::error_code error;
    fs::path link = fs::path(folder) / name;
    // Removing first lets a second install replace old entries. This call's error is overwritten
    // by create_symlink, so only a failed link stops the install.
    fs::remove(link, error);
    fs::create_symlink(QV_OUTSIDE_PROGRAM_BINARY, link, error);
    if (error) return false;
  }
  return true;
}

void write_scenario(const std::string& folder, std::string_view role, const std::string& text) {
  std::ofstream(fs::path(folder) / (std::string(role) + ".scenario"), std::ios::binary) << text;
}

std::vector<RunRecord> read_runs(const std::string& folder, std::string_view role) {
  std::vector<RunRecord> runs;
  std::ifstream in(fs::path(folder) / (std::string(role) + ".record"), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    // Lines before the first "run" and the "end" lines are skipped. A missing record file gives no
    // runs.
    if (line == "run") runs.emplace_back();
    else if (runs.empty()) continue;
    else if (line.rfind("cwd ", 0) == 0) runs.back().cwd = line.substr(4);
    else if (line.rfind("arg ", 0) == 0) runs.back().args.push_back(line.substr(4));
  }
  return runs;
}

}  // namespace qv::standin
