// A project ready for analysis, with results handed over in a work folder
// of their own, for the tests of kept sets.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/group_names.h"
#include "project/kept/kept_placing.h"
#include "project/kept/kept_results.h"
#include "project/kept/model_stamp.h"
#include "project/set_file.h"
#include "project/sys_file.h"
#include "support/kept_folders.h"
#include "support/temp_folder.h"

namespace qv::test {

inline std::tm time_of(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}
inline const std::tm kKeptTime = time_of(2024, 1, 31, 9, 5, 0);

// A run's results as a solver hands them over, by the project's extension.
inline const FileBytes kRunResults = {{".Bdsp", "new D"}, {".Bstr", "new S"}, {".log", "new log"}};

// The bytes of a volume a little longer than the block a model's digest
// reads at once (1 MiB), so that its last block is a short one.
inline std::string volume_bytes() {
  std::string bytes((std::size_t{1} << 20) + 4099, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + (i >> 11));
  return bytes;
}

struct AnalysedProject {
  // The project "<stem>.sys" with a header, settings (restart files kept
  // when `keep_restart`), every other component of the model, the volume
  // longer than a digest's block, and a run's results in the work folder.
  explicit AnalysedProject(const std::string& stem = "p", bool keep_restart = false)
      : stem(stem), sys(folder.file(stem + ".sys")) {
    write_sys_file(sys, new_project_sys_data());
    SetData set = new_project_set_data();
    set.keep_restart = keep_restart ? 1 : 0;
    set.ready_flag = 1;
    write_set_file(file(".set"), set);
    for (std::string_view extension : kModelExtensions)
      folder.write(stem + std::string(extension), std::string(extension) + " of " + stem);
    folder.write(stem + ".ctm", volume_bytes());
    hand_over();
  }

  // The project's file of `extension`.
  std::string file(const std::string& extension) const { return folder.file(stem + extension); }

  // Puts `results` into the work folder as "r" + their extension.
  void hand_over(const FileBytes& results = kRunResults) const {
    for (const auto& [extension, bytes] : results) work.write("r" + extension, bytes);
  }

  // Every result in the work folder to keep: moved, the log copied.
  std::vector<ResultToKeep> results() const {
    std::vector<ResultToKeep> all;
    for (const auto& [name, bytes] : regular_files_in(work.path())) {
      const std::string extension = name.substr(1);
      for (std::string_view known : kResultExtensions)
        if (known == extension) all.push_back({work.file(name), known, known != kExtLog});
    }
    return all;
  }

  std::optional<std::string> keep(const AfterPlacing& after = {true, -1}, const std::tm& time = kKeptTime) const {
    return keep_results(sys, results(), model_stamp(sys), after, time);
  }

  std::vector<KeptResults> sets() const { return find_kept_results(sys, FolderNames(folder.path())); }

  PlacingOutcome place(const KeptResults& kept, const GroupWait& wait = GroupWait{0}) const {
    return place_kept_results(sys, kept, wait);
  }

  SysData header() const {
    SysData data{};
    read_sys_file(sys, data);
    return data;
  }
  SetData settings() const {
    SetData data{};
    read_set_file(file(".set"), data);
    return data;
  }

  TempFolder folder, work;
  std::string stem, sys;
};

}  // namespace qv::test
