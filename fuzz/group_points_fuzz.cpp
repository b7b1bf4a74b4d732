// Any bytes as a group-points file: the reader gives 1 or -1, a read file
// holds 1 to 300 points, and its points written and read again come back
// unchanged (the written text is the same on a second round).
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz_input_file.h"
#include "kernel/formats/group_points_file.h"
#include "platform/files/files.h"

namespace {

// Writes `points` to `path` and returns the file's text.
std::string written(const std::string& path, const std::vector<qv::Point3fData>& points) {
  if (qv::write_group_points_file(path, static_cast<int32_t>(points.size()), points) != 1) std::abort();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  std::string text;
  for (int c; f && (c = std::fgetc(f)) != EOF;) text.push_back(static_cast<char>(c));
  if (f) std::fclose(f);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = qv::fuzz::write_input_file(data, size, ".txt");
  int32_t count = -1;
  std::vector<qv::Point3fData> points;
  const int result = qv::read_group_points_file(path, count, points);
  if (result == -1) {
    if (count != 0 || !points.empty()) std::abort();
    return 0;
  }
  if (result != 1 || count < 1 || count > qv::kMaxGroupPoints || points.size() != static_cast<size_t>(count))
    std::abort();

  const std::string again = path + ".again";
  const std::string first = written(again, points);
  if (qv::read_group_points_file(again, count, points) != 1 || points.size() != static_cast<size_t>(count))
    std::abort();
  if (written(again, points) != first) std::abort();
  std::remove(again.c_str());
  return 0;
}
