// Lays out the sample of a first run (see scripts/start):
//   sample_setup project FOLDER   the cube project FOLDER/cube.sys and its
//                                 components, unless one ready for analysis
//                                 is there already; the results of its last
//                                 analysis go with the old one
//   sample_setup results FOLDER   synthetic result files FOLDER/result.Bdsp,
//                                 .Bstr and .log that the stand-ins of the
//                                 solver and of the analysis server hand back
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "sample_project/cube_project.h"

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "project") != 0 && std::strcmp(argv[1], "results") != 0)) {
    std::fprintf(stderr, "usage: %s project|results FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[2];
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  const qv::sample::CubeProjectShape shape;
  if (std::strcmp(argv[1], "results") == 0) {
    if (qv::sample::write_synthetic_results(folder + "/result", shape)) return 0;
  } else {
    const std::string base = folder + "/cube";
    if (qv::sample::cube_project_ready(base + ".sys") || qv::sample::write_cube_project(base, shape)) return 0;
  }
  std::fprintf(stderr, "%s: cannot write the sample in %s\n", argv[0], folder.c_str());
  return 1;
}
