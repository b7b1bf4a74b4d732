// Elementary measures of points, triangles and tetrahedra: distances,
// lengths, unit directions, centroids and boxes, triangle normals and areas,
// distances to a triangle's plane, volumes and quality ratios.
//
// Name suffixes: none = float in and out, _d = double in and out, _fd = float
// points in and a double result out. Float variants form differences,
// products and sums of squares in double and round only the stored result.
// A triangle is three consecutive points, a tetrahedron four (node 0 the
// apex, 1-3 the base); index records are int triples / quadruples into a
// point array. Results: 1 done, -1 degenerate input (see each function).
#pragma once

#include <cstdint>

#include "kernel/core/records.h"

namespace qv {

// |b - a| into *out, or 0 when |b - a|^2 < 1e-20.
void compute_distance(const Point3fData& a, const Point3fData& b, float* out);
void compute_distance_d(const Point3dData& a, const Point3dData& b, double* out);
void compute_distance_fd(const Point3fData& a, const Point3fData& b, double* out);

// |v| into *out, or 0 when |v|^2 < 1e-20.
void compute_length(const Point3fData& v, float* out);
void compute_length_d(const Point3dData& v, double* out);

// *out = v / |v| and 1; -1 with *out = (0, 0, 1) when |v|^2 < 1e-20.
int normalise_vector(const Point3fData& v, Point3fData* out);
int normalise_vector_d(const Point3dData& v, Point3dData* out);

// *out = (b - a) / |b - a| and 1; -1 with *out = (0, 0, 1) when
// |b - a|^2 < 1e-10.
int compute_unit_direction(const Point3fData& a, const Point3fData& b, Point3fData* out);
int compute_unit_direction_d(const Point3dData& a, const Point3dData& b, Point3dData* out);
int compute_unit_direction_fd(const Point3fData& a, const Point3fData& b, Point3dData* out);

// Unit normal of triangle[3] by the right-hand rule, (p1 - p0) x (p2 - p1).
// 1, or -1 when the cross product's squared length < 1e-20 (*out untouched).
// The _d variant fills a, b, c of the plane and leaves d.
int compute_triangle_normal(const Point3fData* triangle, Point3fData* out);
int compute_triangle_normal_d(const Point3dData* triangle, PlaneData* out);
int compute_triangle_normal_fd(const Point3fData* triangle, Point3dData* out);

// Area of triangle[3] into *out; 0 when the radicand
// |u|^2 |w|^2 - (u.w)^2 (u = p1 - p0, w = p2 - p0) is below 1e-20.
void compute_triangle_area(const Point3fData* triangle, float* out);
void compute_triangle_area_fd(const Point3fData* triangle, double* out);

// Sum of compute_triangle_area_fd over triangles[3 * triangle_count] (node
// ids into points, each below the point count) into *out (0 for none).
void compute_surface_area(int triangle_count, const int32_t* triangles, const Point3fData* points,
                          double* out);

// Signed distance of `point` from the plane of triangle[3], measured from
// its second vertex, positive on the normal's side. *out preset 0; 1, or -1
// when the triangle is degenerate.
int compute_plane_distance(const Point3fData& point, const Point3fData* triangle, float* out);

// The same for points[n] into out[n] (all preset 0).
int compute_plane_distances(int n, const Point3fData* points, const Point3fData* triangle, float* out);

// Mean of points[n], summed in the point type; (0, 0, 0) when n <= 0.
void compute_centroid(int n, const Point3fData* points, Point3fData* out);
void compute_centroid_d(int n, const Point3dData* points, Point3dData* out);

// Minimum corner box[0] and maximum corner box[1] of points[n];
// (-1, -1, -1)-(1, 1, 1) when n <= 0.
void compute_bounding_box(int n, const Point3fData* points, Point3fData* box);
void compute_bounding_box_d(int n, const Point3dData* points, Point3dData* box);

// Midpoint of the bounding box of points[n]; (0, 0, 0) when n <= 0.
void compute_box_centre(int n, const Point3fData* points, Point3fData* out);
void compute_box_centre_d(int n, const Point3dData* points, Point3dData* out);

// Unsigned volume of tetrahedron[4]: base area (nodes 1-3) x apex height x
// 0.3333333333. 1, or -1 with *out 0 when the base is degenerate or the
// apex coincides with node 1.
int compute_tetra_volume(const Point3fData* tetrahedron, double* out);

// Sum of the volumes of tetrahedra[4 * tetra_count] (node ids into points,
// each below the point count); degenerate ones add 0. *out 0 for none.
void compute_total_volume(int tetra_count, const int32_t* tetrahedra, const Point3fData* points,
                          double* out);

// Heron area of triangle[3] and the ratio of its largest to its smallest
// height (1 for equilateral; 100 when the smallest height is below 1e-20).
void compute_triangle_quality(const Point3fData* triangle, float* area, float* ratio);

// Volume of tetrahedron[4] and the ratio of its longest to its shortest
// edge. Presets volume 0 and ratio 100; 1, or -1 when the base, the apex
// height or an edge is degenerate (presets kept).
int compute_tetra_quality(const Point3fData* tetrahedron, float* volume, float* ratio);

// Area shares of a node subset: each triangle of triangles[3 *
// triangle_count] whose three nodes are all in subset[n] gives a third of
// its area to every subset entry equal to one of its nodes (summed in
// float). shares[n] and *total (their sum, in double) are zeroed first.
// 1 (also when a count is <= 0); -1 when memory fails or a subset or
// triangle node id is outside 0..node_count-1 (outputs stay zero).
int compute_nodal_areas(int node_count, int triangle_count, const Point3fData* points,
                        const int32_t* triangles, int n, const int32_t* subset, double* shares,
                        double* total);

}  // namespace qv
