// A build over an existing project: an old project spelled in mixed case
// whose header marks the four import files, a mesh and a model, and whose
// regions file is there but not marked; and images to build from.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "build_fixture.h"
#include "image_files.h"
#include "project/sys_file.h"

namespace qv::test {

class OldProjectBuild : public BuildFixture {
 protected:
  void SetUp() override {
    SysData old = new_project_sys_data();
    old.status[COMP_MESH] = 1;
    old.status[COMP_GEOM] = 2;
    ASSERT_EQ(write_sys_file(dir.file("Proj.SYS"), old), 1);
    for (const char* name : {"proj.set", "proj.pai", "PROJ.CTM", "proj.geom", "proj.mesh", "proj.roi"})
      dir.write(name, std::string("old ") + name);
  }

  // Every entry of the folder with the size and a digest of its bytes
  // ("folder" for a folder): short enough to read in a failed comparison.
  std::map<std::string, std::string> files() const {
    std::map<std::string, std::string> all;
    for (const std::string& name : dir.names()) {
      if (std::filesystem::is_directory(dir.file(name))) {
        all[name] = "folder";
        continue;
      }
      const std::string bytes = read_bytes(dir.file(name));
      all[name] = std::to_string(bytes.size()) + " bytes #" + std::to_string(std::hash<std::string>{}(bytes));
    }
    return all;
  }

  // Three images of w x h pixels of varied values.
  void add_images(int w, int h) {
    for (int k = 0; k < 3; ++k) {
      std::vector<uint8_t> values;
      for (int i = 0; i < w * h; ++i) values.push_back(static_cast<uint8_t>((i * 97 + k * 31) % 251));
      add("img" + std::to_string(k) + ".bmp", grey_bmp_file(w, h, values));
    }
  }
};

}  // namespace qv::test
