/*
 * Writes the Tcl script that ICEM CFD runs to mesh the regions. For each region it reads that
 * region's STL file, then intersects surfaces and extracts curves, sets global, box and
 * per-surface mesh sizes, runs tetra meshing and two smoothing passes, exports a FIDAP neutral
 * file, can save stock files, and unloads and deletes the work files. write_icem_script checks the
 * install folder and the region indices, then writes every section in that fixed order into one
 * TextOut through write_file_atomically. Each writer appends to the shared TextOut, which latches
 * the first failed write. Most sections are written only for version codes 0 to 6, and versions 0
 * and 1 use older command forms.
 */
#include "kernel/formats/icem_script.h"

#include "platform/files/atomic_file.h"
#include "platform/last_error.h"

namespace qv {
namespace {

// Passed to ic_run_tetra, which logs to ./icem.log in the script's working directory.
constexpr const char* kLogName = "icem.log";

// Codes are compared unsigned, so a negative code counts as a future version
// and takes no version-dependent section.
bool has_forms(int32_t version) { return static_cast<uint32_t>(version) <= 6; }

// The surface group of the region at list position i: version 0 names the
// family by its 1-based position, later versions by the region number.
std::string surface_group(int32_t version, std::span<const int32_t> regions, int i) {
  // Position i 2 gives "MOVED_ORFN3/0".
  if (version == 0) return c_format("MOVED_ORFN%d/0", {i + 1});
  // Region 7 gives "QV_STL.07/0"; %02d is only a minimum width, so region 123 gives
  // "QV_STL.123/0".
  return c_format("QV_STL.%02d/0", {regions[i]});
}

// Each entry gets its own newline. Writes after a failure are dropped by TextOut, so no check is
// needed here.
void write_lines(TextOut& out, std::initializer_list<const char*> lines) {
  for (const char* line : lines) {
    out.text(line);
    out.text("\n");
  }
}

// Tcl would substitute or re-split a path holding these, inside quotes or
// braces alike; backslashes become slashes before the path is written.
bool is_tcl_safe_path(const std::string& path) {
  // Only the install folder goes through this check, because it is the one path that
  // write_icem_fidap_output places inside Tcl quotes or braces.
  for (char c : path) {
    switch (c) {
      case '[': case ']': case '$': case '"': case '{': case '}': case '\n': case '\r': case '\0':
        return false;
      default:
        break;
    }
  }
  return true;
}

// write_sections indexes all four per-region arrays by region number without checks, so every
// region must be a valid index into each array, whatever the mode. A negative region or a short
// array rejects the whole script.
bool regions_have_entries(const IcemScriptData& data) {
  for (int32_t region : data.regions) {
    auto in = [region](std::size_t size) {
      return region >= 0 && static_cast<std::size_t>(region) < size;
    };
    if (!in(data.curve_flags.size()) || !in(data.scale_factors.size()) ||
        !in(data.box_sizes.size()) || !in(data.box_flags.size()))
      return false;
  }
  return true;
}

// Every section in script order; false when the points section failed.
bool write_sections(TextOut& out, const IcemScriptData& data, int32_t intersect_all) {
  const int32_t version = data.version;
  const auto& regions = data.regions;
  const int count = static_cast<int>(regions.size());

  write_icem_header(out);
  for (int32_t region : regions) write_icem_stl_read(out, version, data.model_name, region);
  // Writing stops here when a point line failed, and the caller then reports -1.
  if (!data.points.empty() && write_icem_points(out, data.points) != 1) return false;
  // In all-at-once mode a single command covers every family. Otherwise each unordered pair i < j
  // gets one section, so 4 regions give 6.
  if (intersect_all) {
    write_icem_all_intersection(out);
  } else {
    for (int i = 0; i < count; ++i)
      for (int j = i + 1; j < count; ++j) write_icem_pair_intersection(out, version, regions, i, j);
  }
  // Curves are extracted only for regions whose curve flag is set.
  for (int i = 0; i < count; ++i)
    if (data.curve_flags[regions[i]]) write_icem_extract_curves(out, version, regions, i);
  write_icem_global_params(out, version, regions, intersect_all, data.sizes, data.edge_factor);
  // Box densities are written only in all-at-once mode, and only for regions whose box flag is
  // set.
  if (intersect_all) {
    for (int32_t region : regions)
      if (data.box_flags[region])
        write_icem_box_density(out, version, region, data.box_sizes[region]);
  }
  for (int i = 0; i < count; ++i) {
    // In all-at-once mode the surface maximum is the region's box size and the minimum is 0.
    // Otherwise both scale the global sizes: gmax 2.0 with scale 0.5 gives emax 1.0.
    double emax = intersect_all ? data.box_sizes[regions[i]]
                                : data.sizes.gmax * data.scale_factors[regions[i]];
    double emin = intersect_all ? 0.0 : data.sizes.gnat * data.scale_factors[regions[i]];
    write_icem_surface_params(out, version, regions, i, emax, emin);
  }
  write_icem_tetra_meshing(out, version, data.model_name, data.processor_count);
  write_icem_fidap_output(out, version, data.model_name, data.output_name, data.install_folder);
  if (data.keep_stock) write_icem_stock_save(out, data.stock_name);
  write_icem_clear(out, data.model_name);
  return true;
}

}  // namespace

int write_icem_script(const IcemScriptData& data) {
  // The all-at-once intersection needs a version of code 4 or later.
  int32_t intersect_all = (data.intersect_all && data.version < 4) ? 0 : data.intersect_all;
  if (!is_tcl_safe_path(data.install_folder)) {
    set_last_error("the ICEM CFD folder holds a character that a Tcl script cannot carry: " +
                   data.install_folder);
    return -1;
  }
  if (!regions_have_entries(data)) {
    set_last_error("a region number has no mesh settings");
    return -1;
  }
  int result = write_file_atomically(data.script_path, [&](std::FILE* stream) {
    TextOut out(stream);
    return write_sections(out, data, intersect_all) && out.ok();
  });
  // A file that cannot be created, code 0, is also reported as -1, so callers see only 1 or -1.
  return result == 1 ? 1 : -1;
}

void write_icem_header(TextOut& out) { write_lines(out, {"#", "# READ [0-13]:GROUP-NO", "#"}); }

void write_icem_stl_read(TextOut& out, int32_t version, const std::string& model_name,
                         int32_t region) {
  // Sections gated by has_forms are skipped for codes outside 0..6, so such a script holds only
  // the ungated sections.
  if (!has_forms(version)) return;
  // Model "m" and region 3 give "./m.st03".
  std::string file = c_format("./%s.st%02d", {model_name, region});
  out.text("# STL READ\n");
  out.print("ic_file_is_ascii %s\n", {file});
  // Version 0 imports without a family. Later versions put each region into family QV_STL.NN,
  // which the later sections name.
  if (version == 0) {
    out.print("ic_run_application_exec . icemcfd/output-interfaces stl2df {\"%s\" \"./tmpdm0.uns\"}\n",
              {file});
  } else {
    std::string family = c_format("QV_STL.%02d", {region});
    out.print(
        "ic_run_application_exec . icemcfd/output-interfaces stl2df {\"%s\" \"./tmpdm0.uns\" -fam %s}\n",
        {file, family});
  }
  // The converted mesh is imported, and then both the temporary .uns file and the region's STL
  // file are deleted.
  write_lines(out, {"ic_empty_tetin", "ic_geo_import_mesh ./tmpdm0.uns 1 1"});
  if (version != 0) write_lines(out, {"ic_boco_solver"});
  write_lines(out, {"ic_boco_clear_icons", "ic_boco_nastran_csystem reset", "ic_uns_set_modified 0",
                    "ic_geo_set_modified 0", "cmd_rm \"./tmpdm0.uns\""});
  out.print("cmd_rm \"%s\"\n", {file});
}

// This section has no version check, so it is written for any version whenever points are given.
// Points are named pnt.00, pnt.01 and so on by list index, inside one undo group.
int write_icem_points(TextOut& out, std::span<const Point3fData> points) {
  if (points.empty()) return 1;
  write_lines(out, {"# MAKE POINTS", "ic_undo_group_begin", "ic_geo_new_family GEOM",
                    "ic_boco_set_part_color GEOM"});
  // The loop stops at the first failed write instead of formatting the remaining points.
  for (std::size_t k = 0; k < points.size() && out.ok(); ++k) {
    const Point3fData& p = points[k];
    out.print("ic_point {} GEOM pnt.%02d %f,%f,%f\n",
              {static_cast<long long>(k), p.x, p.y, p.z});
  }
  write_lines(out, {"ic_geo_delete_family GEOM", "ic_undo_group_end"});
  return out.ok() ? 1 : -1;
}

void write_icem_pair_intersection(TextOut& out, int32_t version, std::span<const int32_t> regions,
                                  int i, int j) {
  if (!has_forms(version)) return;
  write_lines(out, {"# INTERSECT_SURFACE", "ic_undo_group_begin", "ic_geo_new_family CURVES",
                    "ic_boco_set_part_color CURVES"});
  out.print("ic_geo_intersect_surfs_by_groups {%s %s} CURVES {} {}\n",
            {surface_group(version, regions, i), surface_group(version, regions, j)});
  write_lines(out, {"ic_geo_delete_family CURVES", "ic_undo_group_end"});
}

// This section has no version check. It is reached only when intersect_all survived the version-4
// test in write_icem_script.
void write_icem_all_intersection(TextOut& out) {
  write_lines(out, {"# INTERSECT_SURFACE", "ic_undo_group_begin", "ic_geo_new_family CURVES",
                    "ic_boco_set_part_color CURVES",
                    "ic_curve intersect CURVES crv.00 [ic_geo_list_families 0 1]",
                    "ic_geo_delete_family CURVES", "ic_undo_group_end"});
}

void write_icem_extract_curves(TextOut& out, int32_t version, std::span<const int32_t> regions,
                               int i) {
  if (!has_forms(version)) return;
  write_lines(out, {"# EXTRACT_CURVE", "ic_undo_group_begin", "ic_geo_new_family CURVES",
                    "ic_boco_set_part_color CURVES"});
  out.print("ic_geo_extract_curves %s 2 20 0\n", {surface_group(version, regions, i)});
  write_lines(out, {"ic_geo_delete_family CURVES", "ic_undo_group_end"});
}

void write_icem_global_params(TextOut& out, int32_t version, std::span<const int32_t> regions,
                              int32_t intersect_all, const MeshSizeData& sizes,
                              double edge_factor) {
  if (!has_forms(version)) return;
  // An edge factor of 2 gives 0.15 * 2 + 0.05 = 0.35, written as "0.35".
  double gedgec = edge_factor * 0.15 + 0.05;
  write_lines(out, {"# MESH PARAM (GLOBAL)", "ic_undo_group_begin"});
  // Version 0 has no igwall field, version 1 adds igwall 0, and later versions also add gtrel 1.
  // The 'l' in "%.3lf" is ignored by c_format.
  if (version == 0) {
    out.print("ic_set_meshing_params global 0 gref %.3lf gmax %.3lf gfast 0 gedgec %.2lf gttol 0.001 "
              "gnat %.3lf gcgap 1 gnatref 10\n",
              {sizes.gref, sizes.gmax, gedgec, sizes.gnat});
  } else if (version == 1) {
    out.print("ic_set_meshing_params global 0 gref %.3lf gmax %.3lf gfast 0 gedgec %.2lf gttol 0.001 "
              "gnat %.3lf gcgap 1 gnatref 10 igwall 0\n",
              {sizes.gref, sizes.gmax, gedgec, sizes.gnat});
  } else if (intersect_all) {
    // In all-at-once mode, gmax and gnat are written as 0.000 and the surface sizes come from the
    // box sizes passed to write_icem_surface_params.
    out.print("ic_set_meshing_params global 0 gref %.3lf gmax 0.000 gfast 0 gedgec %.2lf gttol 0.001 "
              "gtrel 1 gnat 0.000 gcgap 1 gnatref 10 igwall 0\n",
              {sizes.gref, gedgec});
  } else {
    out.print("ic_set_meshing_params global 0 gref %.3lf gmax %.3lf gfast 0 gedgec %.2lf gttol 0.001 "
              "gtrel 1 gnat %.3lf gcgap 1 gnatref 10 igwall 0\n",
              {sizes.gref, sizes.gmax, gedgec, sizes.gnat});
  }
  write_lines(out, {"ic_geo_params_update_show_size ref 0", "ic_geo_params_update_show_size max 0",
                    "ic_geo_params_update_show_size nat 0"});
  if (version == 0) {
    // Version 0 names families by 1-based list position, matching surface_group.
    for (std::size_t k = 1; k <= regions.size(); ++k)
      out.print("ic_geo_set_family_params MOVED_ORFN%d internal_wall 0\n",
                {static_cast<long long>(k)});
  } else {
    for (int32_t region : regions)
      out.print("ic_geo_set_family_params QV_STL.%02d internal_wall 0\n", {region});
    write_lines(out, {"ic_coords_dir_into_global {0 0 0}"});
  }
  write_lines(out, {"ic_geo_set_periodic_data {axis {0 0 0} type none angle 0 base {0 0 0}}",
                    "ic_undo_group_end"});
}

void write_icem_box_density(TextOut& out, int32_t version, int32_t region, double box_size) {
  if (!has_forms(version)) return;
  // Corners of the box from pt..1 (minimum) and pt..2 (maximum), per axis.
  static constexpr int kCorners[8][3] = {{1, 1, 2}, {2, 1, 2}, {2, 2, 2}, {1, 2, 2},
                                         {1, 1, 1}, {2, 1, 1}, {2, 2, 1}, {1, 2, 1}};
  // Region 4 gives the Tcl variables snam04, bbox04, pt041, pt042, bbx04 and density den04, so
  // each region's names stay distinct within one script.
  const int n = region;
  out.text("# MESH PARAM (BOUNDING-BOX)\n");
  out.print("set snam%02d [ic_geo_get_objects surface QV_STL.%02d]\n", {n, n});
  out.print("set bbox%02d [ic_geo_bounding_box \"surface {$snam%02d}\"]\n", {n, n});
  // pt..1 takes the first element of the bounding box, and pt..2 takes the second.
  out.print("set pt%02d1 [lindex $bbox%02d 0]\n", {n, n});
  out.print("set pt%02d2 [lindex $bbox%02d 1]\n", {n, n});
  out.print("set bbx%02d \" ", {n});
  // Each kCorners entry picks pt..1 or pt..2 per axis. {1, 1, 2}, for example, takes x and y from
  // pt..1 and z from pt..2, and the eight entries make up the quoted corner list.
  for (const auto& corner : kCorners)
    out.print("{[lindex $pt%02d%d 0] [lindex $pt%02d%d 1] [lindex $pt%02d%d 2]} ",
              {n, corner[0], n, corner[1], n, corner[2]});
  out.text("\"\n");
  out.text("ic_undo_group_begin\n");
  out.print("ic_geo_create_density den%02d %.3lf $bbx%02d 0 0\n", {n, box_size, n});
  out.text("ic_undo_group_end\n");
}

void write_icem_surface_params(TextOut& out, int32_t version, std::span<const int32_t> regions,
                               int i, double emax, double emin) {
  if (!has_forms(version)) return;
  write_lines(out, {"# MESH PARAM (SURFACE)", "ic_undo_group_begin"});
  out.print("ic_set_meshing_params surface %s emax %.3lf emin %.3lf ehgt 0 edev 0 erat 0 ewid 0 hrat 0\n",
            {surface_group(version, regions, i), emax, emin});
  write_lines(out, {"ic_undo_group_end"});
}

void write_icem_tetra_meshing(TextOut& out, int32_t version, const std::string& model_name,
                              int32_t processor_count) {
  if (!has_forms(version)) return;
  const std::string& m = model_name;
  const int32_t p = processor_count;
  out.text("# MESHING TETRA\n");
  // Version 0 saves without the two trailing 0 arguments.
  out.print(version == 0 ? "ic_save_tetin %s.tin\n" : "ic_save_tetin %s.tin 0 0\n", {m});
  out.text("ic_undo_group_begin\n");
  // Versions after 1 add delete_auto 1 to the tetra run.
  if (version <= 1) {
    out.print("ic_run_tetra %s.tin ./%s.uns run_cutter 1 run_smoother 0 n_processors %d in_process 1 "
              "auto_vol 1 log ./%s\n",
              {m, m, p, kLogName});
  } else {
    out.print("ic_run_tetra %s.tin ./%s.uns run_cutter 1 delete_auto 1 run_smoother 0 n_processors %d "
              "in_process 1 auto_vol 1 log ./%s\n",
              {m, m, p, kLogName});
  }
  write_lines(out, {"ic_boco_clear_icons", "ic_boco_nastran_csystem reset", "ic_uns_set_modified 1",
                    "ic_geo_set_modified 1", "ic_undo_group_end", "# SMOOTHING TRI",
                    "ic_undo_group_begin"});
  // Versions 5 and 6 run both smoothing passes on the given processors.
  const char* processors = version >= 5 ? " n_processors %d\n" : "\n";
  // The version-0 line ends with its own newline. Other versions leave the line open, and the
  // processors suffix ends it.
  if (version == 0) {
    out.text("ic_smooth_elements map all upto 0.15 iterations 5 fix_families {} metric {Aspect ratio} "
             "smooth TRI_3 float TETRA_4 laplace 1\n");
  } else {
    out.text("ic_smooth_elements map all upto 0.15 iterations 5 prism_warp_weight 0.5 fix_families {} "
             "metric {Aspect ratio} smooth TRI_3 float TETRA_4 laplace 1");
    // `processors` serves as the format. Its "\n" form has no directive, so the argument is then
    // ignored.
    out.print(processors, {p});
  }
  write_lines(out, {"ic_undo_group_end", "# SMOOTHING TETRA", "ic_undo_group_begin"});
  out.text("ic_smooth_elements map all upto 0.15 iterations 10 prism_warp_weight 0.5 fix_families {} "
           "metric {Aspect ratio} smooth TETRA_4 smooth TRI_3");
  // The tetra pass ends the same way for every version, version 0 included, which gets the plain
  // newline.
  out.print(processors, {p});
  write_lines(out, {"ic_undo_group_end"});
}

void write_icem_fidap_output(TextOut& out, int32_t version, const std::string& model_name,
                             const std::string& output_name, const std::string& install_folder) {
  if (!has_forms(version)) return;
  // Backslashes become slashes. The folder was already checked by is_tcl_safe_path in
  // write_icem_script.
  std::string interface = install_folder;
  for (char& c : interface)
    if (c == '\\') c = '/';
  interface += "/icemcfd/output-interfaces/fidap";
  const std::string& m = model_name;
  write_lines(out, {"# FIDAP OUTPUT", "ic_boco_solver Fidap"});
  out.print("ic_save_tetin %s.tin 0 0\n", {m});
  out.text("ic_uns_renumber_elements all 1\n");
  out.print("ic_save_unstruct ./%s.uns\n", {m});
  out.print("ic_boco_save ./%s.fbc\n", {m});
  // Versions 0 and 1 quote the interface path in double quotes. Later versions wrap it in braces
  // and add -fam.
  if (version <= 1) {
    out.print("ic_exec %s -dom ./%s.uns -b %s.fbc -o ./%s -tol 0.0\n",
              {"\"" + interface + "\"", m, m, output_name});
  } else {
    out.print("ic_exec %s -dom ./%s.uns -b %s.fbc -o ./%s -tol 0.0 -fam\n",
              {"{" + interface + "}", m, m, output_name});
  }
}

// This section has no version check, and it is written only when keep_stock is set.
void write_icem_stock_save(TextOut& out, const std::string& stock_name) {
  out.text("# OPTION ICEM TET&UNS STOCK\n");
  out.print("ic_save_tetin %s.tin 0 0\n", {stock_name});
  out.text("ic_uns_renumber_elements all 1\n");
  out.print("ic_save_unstruct ./%s.uns\n", {stock_name});
}

void write_icem_clear(TextOut& out, const std::string& model_name) {
  write_lines(out, {"# CLEAR", "ic_boco_unload", "ic_unload_mesh", "ic_unload_tetin", "ic_empty_tetin",
                    "ic_geo_set_modified 0", "ic_csystem_display all 0",
                    "ic_csystem_set_current global", "ic_geo_set_modified 0"});
  // Deletes the model's .tin, .uns, .fbc and .fbc_old work files from the working directory.
  for (const char* extension : {"tin", "uns", "fbc", "fbc_old"})
    out.print("cmd_rm \"./%s.%s\"\n", {model_name, extension});
}

}  // namespace qv
