// The kernel's point, matrix, plane, quaternion and image-size records. Their
// sizes are part of the project file layouts, so each is checked at compile
// time.
#pragma once

#include <cstdint>
#include <type_traits>

namespace qv {

// A point or vector of three 32-bit floats. Point arrays are packed arrays
// of these.
struct Point3fData {
  float x, y, z;
};

// A point or vector of three 64-bit doubles.
struct Point3dData {
  double x, y, z;
};

// A 4x4 row-major matrix of doubles, m[row][column]. Points are row vectors
// (p' = p·M, upper-left 3x3 only); a product A·B applies A first.
struct Matrix4dData {
  double m[4][4];
};

// The same with 32-bit floats.
struct Matrix4fData {
  float m[4][4];
};

// A plane a·x + b·y + c·z + d = 0; (a, b, c) also carries unit normals.
struct PlaneData {
  double a, b, c, d;
};

// A quaternion of four 32-bit floats, w the scalar part. Unit length is
// expected but not enforced.
struct QuaternionData {
  float x, y, z, w;
};

// The size of a 2-D image: planes are row-major, pixel (x, y) at
// x + y·width.
struct ImageSizeData {
  int32_t width, height;
};

// The size of a voxel volume: x fastest, then y, then z, voxel (x, y, z) at
// x + nx·(y + ny·z).
struct VolumeSizeData {
  int32_t nx, ny, nz;
};

static_assert(sizeof(Point3fData) == 12 && std::is_standard_layout_v<Point3fData>);
static_assert(sizeof(Point3dData) == 24 && std::is_standard_layout_v<Point3dData>);
static_assert(sizeof(Matrix4dData) == 128 && std::is_standard_layout_v<Matrix4dData>);
static_assert(sizeof(Matrix4fData) == 64 && std::is_standard_layout_v<Matrix4fData>);
static_assert(sizeof(PlaneData) == 32 && std::is_standard_layout_v<PlaneData>);
static_assert(sizeof(QuaternionData) == 16 && std::is_standard_layout_v<QuaternionData>);
static_assert(sizeof(ImageSizeData) == 8 && sizeof(VolumeSizeData) == 12);
static_assert(std::is_trivially_copyable_v<Point3fData> && std::is_trivially_copyable_v<Matrix4dData>);

}  // namespace qv
