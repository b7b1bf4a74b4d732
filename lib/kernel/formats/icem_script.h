// The Tcl batch script that drives the ICEM CFD mesher: it reads one STL file
// per surface region, intersects the surfaces, sets the mesh sizes, meshes
// with tetrahedra, smooths, exports a FIDAP neutral file and clears ICEM CFD's
// workspace. Version codes 0 to 6 select the command forms of successive
// ICEM CFD releases; other codes leave out every version-dependent section.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "kernel/formats/c_format.h"
#include "kernel/core/records.h"

namespace qv {

// Global mesh sizes: reference, maximum and natural size.
struct MeshSizeData {
  double gref = 0;
  double gmax = 0;
  double gnat = 0;
};

// The arguments of write_icem_script. The four per-region arrays are indexed
// by region number and must hold an entry for every number in `regions`.
struct IcemScriptData {
  std::string script_path;
  std::string model_name;      // base name of ICEM CFD's work files and the STL files
  std::string install_folder;  // ICEM CFD installation folder ('\' or '/' separators)
  std::string output_name;     // base name of the FIDAP export
  int32_t version = 0;         // 0 to 6
  std::span<const int32_t> regions;  // surface-group numbers, in list order
  int32_t intersect_all = 0;         // nonzero: intersect all surfaces at once, box sizing
  MeshSizeData sizes;
  std::span<const int32_t> curve_flags;   // nonzero: extract the region's feature curves
  std::span<const double> scale_factors;
  std::span<const double> box_sizes;
  std::span<const int32_t> box_flags;
  int32_t keep_stock = 0;  // nonzero: also save ICEM CFD's own files under stock_name
  std::string stock_name;
  int32_t processor_count = 1;
  double edge_factor = 0;  // f: the edge size is f x 0.15 + 0.05
  std::span<const Point3fData> points;  // marker points
};

// Writes the script (replacing any file of that name only when complete).
// 1 written; -1 when the installation folder holds a character that Tcl
// would interpret ([ ] $ " { } or a line end), a region number has no entry
// in a per-region array, the script cannot be created or a write fails.
// On -1 no script is left behind.
int write_icem_script(const IcemScriptData& data);

// The sections of the script, each written to `out` for one version code
// (see write_icem_script for the order). Write failures are kept by `out`.

// "#", "# READ [0-13]:GROUP-NO", "#".
void write_icem_header(TextOut& out);
// Reads the STL file of region `region` ("./<model>.stNN") into its family.
void write_icem_stl_read(TextOut& out, int32_t version, const std::string& model_name,
                         int32_t region);
// Marker points "pnt.NN" in a temporary family; 1 written or nothing to
// write, -1 when a write failed.
int write_icem_points(TextOut& out, std::span<const Point3fData> points);
// Intersects the surfaces of the regions at list positions i and j.
void write_icem_pair_intersection(TextOut& out, int32_t version, std::span<const int32_t> regions,
                                  int i, int j);
// Intersects all surface families at once.
void write_icem_all_intersection(TextOut& out);
// Extracts the feature curves of the region at list position i.
void write_icem_extract_curves(TextOut& out, int32_t version, std::span<const int32_t> regions,
                               int i);
// Global mesh sizes, with the edge size from the edge factor.
void write_icem_global_params(TextOut& out, int32_t version, std::span<const int32_t> regions,
                              int32_t intersect_all, const MeshSizeData& sizes,
                              double edge_factor);
// A density box of size `box_size` over the bounding box of region `region`.
void write_icem_box_density(TextOut& out, int32_t version, int32_t region, double box_size);
// Maximum and minimum element size on the surface of the region at list position i.
void write_icem_surface_params(TextOut& out, int32_t version, std::span<const int32_t> regions,
                               int i, double emax, double emin);
// Tetrahedral meshing and the two smoothing passes, logging to "icem.log".
void write_icem_tetra_meshing(TextOut& out, int32_t version, const std::string& model_name,
                              int32_t processor_count);
// The FIDAP export through ICEM CFD's output interface.
void write_icem_fidap_output(TextOut& out, int32_t version, const std::string& model_name,
                             const std::string& output_name, const std::string& install_folder);
// Saves ICEM CFD's own geometry and mesh files under `stock_name`.
void write_icem_stock_save(TextOut& out, const std::string& stock_name);
// Unloads everything and removes the model's work files.
void write_icem_clear(TextOut& out, const std::string& model_name);

}  // namespace qv
