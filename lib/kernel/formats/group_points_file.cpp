/*
 * Reads and writes the group-points text file. The reader checks the header prefix and a positive
 * count, then parses at most 300 point lines into the caller's vector. read_group_points_file
 * wraps it, turning a read error into 0 and clearing the outputs on any failure. The writer clamps
 * the count and streams the same layout through write_file_atomically and a TextOut, whose failure
 * flag is checked once at the end.
 */
#include "kernel/formats/group_points_file.h"

#include <algorithm>
#include <new>

#include "kernel/formats/c_format.h"
#include "platform/files/atomic_file.h"
#include "platform/files/line_reader.h"
#include "platform/last_error.h"

namespace qv {
namespace {

constexpr const char* kMagic = "#QVgroup-points_v60";
// The readable prefix: any version suffix after it is accepted.
constexpr std::size_t kMagicCompared = 15;

// The body of the reader; the caller clears the outputs when it fails.
int read_points(LineReader& in, int32_t& count, std::vector<Point3fData>& points) {
  std::string line;
  if (!in.next(line) || line.compare(0, kMagicCompared, kMagic, kMagicCompared) != 0) return -1;
  int32_t announced = 0;
  if (!in.next(line) || !LineScanner(line).integer(announced) || announced <= 0) return -1;
  // A larger announced count is cut to 300, so only the first 300 point lines are read and nothing
  // after them, END included, is looked at. The resize therefore stays small whatever the file
  // claims.
  count = std::min(announced, kMaxGroupPoints);
  points.resize(static_cast<std::size_t>(count));
  for (Point3fData& p : points) {
    if (!in.next(line)) return -1;
    LineScanner scan(line);
    if (!scan.real(p.x) || !scan.real(p.y) || !scan.real(p.z)) return -1;
  }
  return 1;
}

}  // namespace

int read_group_points_file(const std::string& path, int32_t& count,
                           std::vector<Point3fData>& points) {
  count = 0;
  points.clear();
  if (path.size() <= 1) return -1;
  LineReader in(path);
  if (!in.is_open()) return 0;
  int result = -1;
  try {
    result = read_points(in, count, points);
  } catch (const std::bad_alloc&) {
    result = -1;
  }
  if (result != 1) {
    // A read error makes the file one that could not be read, not a bad one.
    if (in.failed())
      result = 0;
    else
      set_last_error("not a readable group-points file: " + path);
    count = 0;
    // Swapping with an empty vector releases the storage as well as the size, so a failed read
    // holds no memory.
    std::vector<Point3fData>().swap(points);
  }
  return result;
}

int write_group_points_file(const std::string& path, int32_t count,
                            std::span<const Point3fData> points) {
  if (count <= 0) return 1;
  if (path.size() < 2) return -1;
  count = std::min(count, kMaxGroupPoints);
  if (points.size() < static_cast<std::size_t>(count)) {
    set_last_error("fewer points than the count to write");
    return -1;
  }
  return write_file_atomically(path, [&](std::FILE* stream) {
    TextOut out(stream);
    out.print("%s\n%d\n", {kMagic, count});
    for (const Point3fData& p : points.first(static_cast<std::size_t>(count)))
      out.print("%f %f %f\n", {p.x, p.y, p.z});
    out.text("END\n");
    return out.ok();
  });
}

}  // namespace qv
