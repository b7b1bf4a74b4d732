/*
 * Writes a triangle surface as a binary or an ASCII STL file. Both writers first run
 * check_surface, so every index the facet loop reads lies inside `points`. Each then passes a
 * lambda to write_file_atomically that emits one facet per triangle, built by facet() with its
 * normal, and returns out.ok(). The loops stop at the first failed write.
 */
#include "kernel/formats/stl_file.h"

#include "kernel/formats/c_format.h"
#include "kernel/geometry/measures.h"
#include "platform/files/atomic_file.h"
#include "platform/files/binary_io.h"
#include "platform/last_error.h"

namespace qv {
namespace {

constexpr const char* kSolidName = "QUORVEL exporting";
constexpr std::size_t kHeaderBytes = 80;

// The refusals shared by both writers: -1 with a reason, else 1.
int check_surface(const std::string& path, int32_t triangle_count,
                  std::span<const Point3fData> points, std::span<const int32_t> triangles) {
  // A path of 0 or 1 characters is refused before any file is touched.
  if (path.size() < 2) {
    set_last_error("no STL file name");
    return -1;
  }
  // Indices beyond a whole triple are ignored: 10 indices allow at most 3 triangles.
  if (triangle_count < 0 || static_cast<std::size_t>(triangle_count) > triangles.size() / 3) {
    set_last_error("the triangle count does not match the triangle list");
    return -1;
  }
  // Only the first 3 × triangle_count indices are checked, which are all that facet() reads.
  for (std::size_t k = 0; k < 3 * static_cast<std::size_t>(triangle_count); ++k) {
    if (triangles[k] < 0 || static_cast<std::size_t>(triangles[k]) >= points.size()) {
      set_last_error("a triangle names a point that does not exist");
      return -1;
    }
  }
  return 1;
}

// Vertex 1, 2, 3 of triangle t and its unit normal ((0, 0, 1) when degenerate).
struct Facet {
  Point3fData vertex[3];
  Point3fData normal;
};

Facet facet(std::span<const Point3fData> points, std::span<const int32_t> triangles, int32_t t) {
  Facet f;
  for (int k = 0; k < 3; ++k) f.vertex[k] = points[triangles[3 * t + k]];
  // When compute_triangle_normal does not return 1 (a degenerate triangle), the normal falls back
  // to +z.
  if (compute_triangle_normal(f.vertex, &f.normal) != 1) f.normal = {0.0f, 0.0f, 1.0f};
  return f;
}

}  // namespace

int write_binary_stl_file(const StlData& data) {
  if (check_surface(data.path, data.triangle_count, data.points, data.triangles) != 1) return -1;
  return write_file_atomically(data.path, [&](std::FILE* stream) {
    BinaryWriter out(stream);
    out.magic(kSolidName, kHeaderBytes);
    // check_surface has rejected negative counts, so this value matches the unsigned count field
    // of the format.
    out.i32(data.triangle_count);
    for (int32_t t = 0; t < data.triangle_count && out.ok(); ++t) {
      Facet f = facet(data.points, data.triangles, t);
      // The binary record order is normal, then vertices 1 to 3: 12 floats make 48 bytes, and 2
      // attribute bytes make 50.
      const Point3fData* fields[4] = {&f.normal, &f.vertex[0], &f.vertex[1], &f.vertex[2]};
      for (const Point3fData* p : fields) {
        out.f32(p->x);
        out.f32(p->y);
        out.f32(p->z);
      }
      out.zeros(2);  // attribute byte count, always 0
    }
    return out.ok();
  });
}

int write_ascii_stl_file(const std::string& path, int32_t triangle_count,
                         std::span<const Point3fData> points, std::span<const int32_t> triangles) {
  if (check_surface(path, triangle_count, points, triangles) != 1) return -1;
  return write_file_atomically(path, [&](std::FILE* stream) {
    TextOut out(stream);
    out.print("solid %s\n", {kSolidName});
    // Stopping on a failed write skips the remaining facets; the lambda then returns false.
    for (int32_t t = 0; t < triangle_count && out.ok(); ++t) {
      Facet f = facet(points, triangles, t);
      out.print("  facet normal %.8e %.8e %.8e\n", {f.normal.x, f.normal.y, f.normal.z});
      out.text("    outer loop\n");
      for (const Point3fData& v : f.vertex)
        out.print("      vertex %.8e %.8e %.8e\n", {v.x, v.y, v.z});
      out.text("    endloop\n  endfacet\n");
    }
    out.print("endsolid %s\n", {kSolidName});
    return out.ok();
  });
}

}  // namespace qv
