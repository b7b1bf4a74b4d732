/*
 * Tests write_icem_script, which turns IcemScriptData into a Tcl script of ic_ commands. The
 * script reads STL files per region, adds marker points, intersects or extracts curves, sets
 * global, density-box and surface mesh parameters, runs tetra meshing and smoothing, writes FIDAP
 * output and clears the session. Versions 0 and 6 are compared as whole texts and other version
 * codes through the lines that differ, and each script is checked with tclsh to be complete Tcl.
 * Further tests cover pair order, refusal of Tcl-special install folders and of regions lacking
 * settings, and that a failed write leaves no file.
 */
#include "kernel/formats/icem_script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/file_size_limit.h"
#include "support/temp_folder.h"

namespace qv {
namespace {

using test::TempFolder;
using test::read_bytes;

// Settings for region numbers 0 to 13, as the batch runner hands them over.
struct RegionSettings {
  // The vectors are indexed by region number, so each needs 14 entries for regions 0 to 13.
  std::vector<int32_t> curve_flags = std::vector<int32_t>(14, 0);
  std::vector<double> scale_factors = std::vector<double>(14, 1.0);
  std::vector<double> box_sizes = std::vector<double>(14, 0.0);
  std::vector<int32_t> box_flags = std::vector<int32_t>(14, 0);
};

// Default settings; script_data keeps views of them, so they must outlive it.
const RegionSettings kDefaults;

// Fills the fields all tests share. The three sizes appear as gref, gmax and gnat in version 0's
// global parameters (1.500, 2.250, 0.500). Scaled per region, they give the surface emax and emin
// there.
IcemScriptData script_data(const std::string& path, int32_t version,
                           const std::vector<int32_t>& regions, const RegionSettings& s) {
  IcemScriptData d;
  d.script_path = path;
  d.model_name = "qv_tmp";
  // The backslash folder appears with forward slashes in the ic_exec line.
  d.install_folder = "C:\\ICEM\\v11";
  d.output_name = "qv_tmp";
  d.version = version;
  d.regions = regions;
  d.sizes = {1.5, 2.25, 0.5};
  d.curve_flags = s.curve_flags;
  d.scale_factors = s.scale_factors;
  d.box_sizes = s.box_sizes;
  d.box_flags = s.box_flags;
  d.processor_count = 2;
  d.edge_factor = 0.2;
  return d;
}

// Whether tclsh takes the script as one complete Tcl script.
bool is_complete_tcl(const std::string& path) {
  // The quoted 'EOF' heredoc stops the shell from expanding anything in the Tcl. The path sits in
  // Tcl braces, and info complete sets the exit status, 0 when every brace and quote is closed.
  std::string command =
      "tclsh <<'EOF'\nset f [open {" + path +
      "}]\nset s [read $f]\nclose $f\nexit [expr {[info complete $s] ? 0 : 1}]\nEOF\n";
  // A nonzero status also comes back when tclsh cannot be run, so these checks fail on a machine
  // without it.
  return std::system(command.c_str()) == 0;
}

// Expected STL read block before version 1: convert the file, import it, reset the modified flags
// and remove both files.
std::string stl_read_v0(const std::string& file) {
  return "# STL READ\n"
         "ic_file_is_ascii " + file + "\n"
         "ic_run_application_exec . icemcfd/output-interfaces stl2df {\"" + file + "\" \"./tmpdm0.uns\"}\n"
         "ic_empty_tetin\n"
         "ic_geo_import_mesh ./tmpdm0.uns 1 1\n"
         "ic_boco_clear_icons\n"
         "ic_boco_nastran_csystem reset\n"
         "ic_uns_set_modified 0\n"
         "ic_geo_set_modified 0\n"
         "cmd_rm \"./tmpdm0.uns\"\n"
         "cmd_rm \"" + file + "\"\n";
}

// From version 1 the conversion names the family with -fam, and ic_boco_solver follows the import.
std::string stl_read_v1(const std::string& file, const std::string& family) {
  return "# STL READ\n"
         "ic_file_is_ascii " + file + "\n"
         "ic_run_application_exec . icemcfd/output-interfaces stl2df {\"" + file +
         "\" \"./tmpdm0.uns\" -fam " + family + "}\n"
         "ic_empty_tetin\n"
         "ic_geo_import_mesh ./tmpdm0.uns 1 1\n"
         "ic_boco_solver\n"
         "ic_boco_clear_icons\n"
         "ic_boco_nastran_csystem reset\n"
         "ic_uns_set_modified 0\n"
         "ic_geo_set_modified 0\n"
         "cmd_rm \"./tmpdm0.uns\"\n"
         "cmd_rm \"" + file + "\"\n";
}

// Both exactly compared scripts start with this header.
const char* kHeader = "#\n# READ [0-13]:GROUP-NO\n#\n";

// Both exactly compared scripts end by unloading the session and deleting the qv_tmp files.
const char* kClear =
    "# CLEAR\n"
    "ic_boco_unload\n"
    "ic_unload_mesh\n"
    "ic_unload_tetin\n"
    "ic_empty_tetin\n"
    "ic_geo_set_modified 0\n"
    "ic_csystem_display all 0\n"
    "ic_csystem_set_current global\n"
    "ic_geo_set_modified 0\n"
    "cmd_rm \"./qv_tmp.tin\"\n"
    "cmd_rm \"./qv_tmp.uns\"\n"
    "cmd_rm \"./qv_tmp.fbc\"\n"
    "cmd_rm \"./qv_tmp.fbc_old\"\n";

// Version 0, two regions pairwise, one curve region, one marker point.
TEST(IcemScript, Version0PairwiseScriptIsExact) {
  TempFolder dir;
  RegionSettings s;
  // Region 3 is flagged for curve extraction, with scale factor 2.
  s.curve_flags[3] = 1;
  s.scale_factors[3] = 2.0;
  std::vector<int32_t> regions = {1, 3};
  std::vector<Point3fData> points = {{1.0f, 2.0f, 3.0f}};
  IcemScriptData d = script_data(dir.file("replay.tcl"), 0, regions, s);
  d.points = points;
  ASSERT_EQ(write_icem_script(d), 1);

  // Files are named by region number (st01, st03), but MOVED_ORFN families by list position, so
  // region 3 is MOVED_ORFN2.
  std::string expected = std::string(kHeader) + stl_read_v0("./qv_tmp.st01") +
                         stl_read_v0("./qv_tmp.st03") +
                         "# MAKE POINTS\n"
                         "ic_undo_group_begin\n"
                         "ic_geo_new_family GEOM\n"
                         "ic_boco_set_part_color GEOM\n"
                         "ic_point {} GEOM pnt.00 1.000000,2.000000,3.000000\n"
                         "ic_geo_delete_family GEOM\n"
                         "ic_undo_group_end\n"
                         "# INTERSECT_SURFACE\n"
                         "ic_undo_group_begin\n"
                         "ic_geo_new_family CURVES\n"
                         "ic_boco_set_part_color CURVES\n"
                         "ic_geo_intersect_surfs_by_groups {MOVED_ORFN1/0 MOVED_ORFN2/0} CURVES {} {}\n"
                         "ic_geo_delete_family CURVES\n"
                         "ic_undo_group_end\n"
                         "# EXTRACT_CURVE\n"
                         "ic_undo_group_begin\n"
                         "ic_geo_new_family CURVES\n"
                         "ic_boco_set_part_color CURVES\n"
                         "ic_geo_extract_curves MOVED_ORFN2/0 2 20 0\n"
                         "ic_geo_delete_family CURVES\n"
                         "ic_undo_group_end\n"
                         "# MESH PARAM (GLOBAL)\n"
                         "ic_undo_group_begin\n"
                         "ic_set_meshing_params global 0 gref 1.500 gmax 2.250 gfast 0 gedgec 0.08 "
                         "gttol 0.001 gnat 0.500 gcgap 1 gnatref 10\n"
                         "ic_geo_params_update_show_size ref 0\n"
                         "ic_geo_params_update_show_size max 0\n"
                         "ic_geo_params_update_show_size nat 0\n"
                         "ic_geo_set_family_params MOVED_ORFN1 internal_wall 0\n"
                         "ic_geo_set_family_params MOVED_ORFN2 internal_wall 0\n"
                         "ic_geo_set_periodic_data {axis {0 0 0} type none angle 0 base {0 0 0}}\n"
                         "ic_undo_group_end\n"
                         "# MESH PARAM (SURFACE)\n"
                         "ic_undo_group_begin\n"
                         "ic_set_meshing_params surface MOVED_ORFN1/0 emax 2.250 emin 0.500 ehgt 0 edev 0 "
                         "erat 0 ewid 0 hrat 0\n"
                         "ic_undo_group_end\n"
                         "# MESH PARAM (SURFACE)\n"
                         "ic_undo_group_begin\n"
                         "ic_set_meshing_params surface MOVED_ORFN2/0 emax 4.500 emin 1.000 ehgt 0 edev 0 "
                         "erat 0 ewid 0 hrat 0\n"
                         "ic_undo_group_end\n"
                         "# MESHING TETRA\n"
                         "ic_save_tetin qv_tmp.tin\n"
                         "ic_undo_group_begin\n"
                         "ic_run_tetra qv_tmp.tin ./qv_tmp.uns run_cutter 1 run_smoother 0 n_processors 2 "
                         "in_process 1 auto_vol 1 log ./icem.log\n"
                         "ic_boco_clear_icons\n"
                         "ic_boco_nastran_csystem reset\n"
                         "ic_uns_set_modified 1\n"
                         "ic_geo_set_modified 1\n"
                         "ic_undo_group_end\n"
                         "# SMOOTHING TRI\n"
                         "ic_undo_group_begin\n"
                         "ic_smooth_elements map all upto 0.15 iterations 5 fix_families {} metric {Aspect ratio} "
                         "smooth TRI_3 float TETRA_4 laplace 1\n"
                         "ic_undo_group_end\n"
                         "# SMOOTHING TETRA\n"
                         "ic_undo_group_begin\n"
                         "ic_smooth_elements map all upto 0.15 iterations 10 prism_warp_weight 0.5 fix_families {} "
                         "metric {Aspect ratio} smooth TETRA_4 smooth TRI_3\n"
                         "ic_undo_group_end\n"
                         "# FIDAP OUTPUT\n"
                         "ic_boco_solver Fidap\n"
                         "ic_save_tetin qv_tmp.tin 0 0\n"
                         "ic_uns_renumber_elements all 1\n"
                         "ic_save_unstruct ./qv_tmp.uns\n"
                         "ic_boco_save ./qv_tmp.fbc\n"
                         "ic_exec \"C:/ICEM/v11/icemcfd/output-interfaces/fidap\" -dom ./qv_tmp.uns -b qv_tmp.fbc "
                         "-o ./qv_tmp -tol 0.0\n" +
                         kClear;
  // The point becomes pnt.00 with %f coordinates, and gedgec 0.08 is 0.2 × 0.15 + 0.05. Region 3's
  // surface sizes are doubled by its scale: 2.25 × 2 = 4.500 and 0.5 × 2 = 1.000.
  EXPECT_EQ(read_bytes(d.script_path), expected);
  EXPECT_TRUE(is_complete_tcl(d.script_path));
}

// Version 6, all surfaces at once with a density box, stock files kept.
TEST(IcemScript, Version6IntersectAllScriptIsExact) {
  TempFolder dir;
  RegionSettings s;
  // Region 0 has a box size but no box flag, so it gets no density box, though its box size still
  // sets its surface emax to 0.750. Region 12 has both, giving den12 at 1.250.
  s.box_sizes[0] = 0.75;
  s.box_sizes[12] = 1.25;
  s.box_flags[12] = 1;
  std::vector<int32_t> regions = {0, 12};
  IcemScriptData d = script_data(dir.file("replay.tcl"), 6, regions, s);
  // intersect_all replaces pairwise intersection with one ic_curve intersect over all families.
  // keep_stock adds a save of the tetin and mesh under stock_name.
  d.intersect_all = 1;
  d.keep_stock = 1;
  d.stock_name = "stk";
  // With version 6 the smoothing lines also carry n_processors 4.
  d.processor_count = 4;
  ASSERT_EQ(write_icem_script(d), 1);

  std::string expected =
      std::string(kHeader) + stl_read_v1("./qv_tmp.st00", "QV_STL.00") +
      stl_read_v1("./qv_tmp.st12", "QV_STL.12") +
      "# INTERSECT_SURFACE\n"
      "ic_undo_group_begin\n"
      "ic_geo_new_family CURVES\n"
      "ic_boco_set_part_color CURVES\n"
      "ic_curve intersect CURVES crv.00 [ic_geo_list_families 0 1]\n"
      "ic_geo_delete_family CURVES\n"
      "ic_undo_group_end\n"
      "# MESH PARAM (GLOBAL)\n"
      "ic_undo_group_begin\n"
      "ic_set_meshing_params global 0 gref 1.500 gmax 0.000 gfast 0 gedgec 0.08 gttol 0.001 gtrel 1 "
      "gnat 0.000 gcgap 1 gnatref 10 igwall 0\n"
      "ic_geo_params_update_show_size ref 0\n"
      "ic_geo_params_update_show_size max 0\n"
      "ic_geo_params_update_show_size nat 0\n"
      "ic_geo_set_family_params QV_STL.00 internal_wall 0\n"
      "ic_geo_set_family_params QV_STL.12 internal_wall 0\n"
      "ic_coords_dir_into_global {0 0 0}\n"
      "ic_geo_set_periodic_data {axis {0 0 0} type none angle 0 base {0 0 0}}\n"
      "ic_undo_group_end\n"
      "# MESH PARAM (BOUNDING-BOX)\n"
      "set snam12 [ic_geo_get_objects surface QV_STL.12]\n"
      "set bbox12 [ic_geo_bounding_box \"surface {$snam12}\"]\n"
      "set pt121 [lindex $bbox12 0]\n"
      "set pt122 [lindex $bbox12 1]\n"
      "set bbx12 \" "
      "{[lindex $pt121 0] [lindex $pt121 1] [lindex $pt122 2]} "
      "{[lindex $pt122 0] [lindex $pt121 1] [lindex $pt122 2]} "
      "{[lindex $pt122 0] [lindex $pt122 1] [lindex $pt122 2]} "
      "{[lindex $pt121 0] [lindex $pt122 1] [lindex $pt122 2]} "
      "{[lindex $pt121 0] [lindex $pt121 1] [lindex $pt121 2]} "
      "{[lindex $pt122 0] [lindex $pt121 1] [lindex $pt121 2]} "
      "{[lindex $pt122 0] [lindex $pt122 1] [lindex $pt121 2]} "
      "{[lindex $pt121 0] [lindex $pt122 1] [lindex $pt121 2]} \"\n"
      "ic_undo_group_begin\n"
      "ic_geo_create_density den12 1.250 $bbx12 0 0\n"
      "ic_undo_group_end\n"
      "# MESH PARAM (SURFACE)\n"
      "ic_undo_group_begin\n"
      "ic_set_meshing_params surface QV_STL.00/0 emax 0.750 emin 0.000 ehgt 0 edev 0 erat 0 ewid 0 hrat 0\n"
      "ic_undo_group_end\n"
      "# MESH PARAM (SURFACE)\n"
      "ic_undo_group_begin\n"
      "ic_set_meshing_params surface QV_STL.12/0 emax 1.250 emin 0.000 ehgt 0 edev 0 erat 0 ewid 0 hrat 0\n"
      "ic_undo_group_end\n"
      "# MESHING TETRA\n"
      "ic_save_tetin qv_tmp.tin 0 0\n"
      "ic_undo_group_begin\n"
      "ic_run_tetra qv_tmp.tin ./qv_tmp.uns run_cutter 1 delete_auto 1 run_smoother 0 n_processors 4 "
      "in_process 1 auto_vol 1 log ./icem.log\n"
      "ic_boco_clear_icons\n"
      "ic_boco_nastran_csystem reset\n"
      "ic_uns_set_modified 1\n"
      "ic_geo_set_modified 1\n"
      "ic_undo_group_end\n"
      "# SMOOTHING TRI\n"
      "ic_undo_group_begin\n"
      "ic_smooth_elements map all upto 0.15 iterations 5 prism_warp_weight 0.5 fix_families {} "
      "metric {Aspect ratio} smooth TRI_3 float TETRA_4 laplace 1 n_processors 4\n"
      "ic_undo_group_end\n"
      "# SMOOTHING TETRA\n"
      "ic_undo_group_begin\n"
      "ic_smooth_elements map all upto 0.15 iterations 10 prism_warp_weight 0.5 fix_families {} "
      "metric {Aspect ratio} smooth TETRA_4 smooth TRI_3 n_processors 4\n"
      "ic_undo_group_end\n"
      "# FIDAP OUTPUT\n"
      "ic_boco_solver Fidap\n"
      "ic_save_tetin qv_tmp.tin 0 0\n"
      "ic_uns_renumber_elements all 1\n"
      "ic_save_unstruct ./qv_tmp.uns\n"
      "ic_boco_save ./qv_tmp.fbc\n"
      "ic_exec {C:/ICEM/v11/icemcfd/output-interfaces/fidap} -dom ./qv_tmp.uns -b qv_tmp.fbc "
      "-o ./qv_tmp -tol 0.0 -fam\n"
      "# OPTION ICEM TET&UNS STOCK\n"
      "ic_save_tetin stk.tin 0 0\n"
      "ic_uns_renumber_elements all 1\n"
      "ic_save_unstruct ./stk.uns\n" +
      kClear;
  // Version 6 writes gmax and gnat as 0.000, names families QV_STL.NN by region number, and puts
  // the fidap path in braces with a trailing -fam.
  EXPECT_EQ(read_bytes(d.script_path), expected);
  EXPECT_TRUE(is_complete_tcl(d.script_path));
}

// The lines that tell the versions apart, for every code and both
// intersect settings; each script is complete Tcl.
TEST(IcemScript, VersionSwitches) {
  // Each case lists text that must appear and text that must not; edge_factor defaults to the 0.2
  // used elsewhere.
  struct Case {
    int32_t version;
    int32_t intersect_all;
    std::vector<std::string> present;
    std::vector<std::string> absent;
    double edge_factor = 0.2;
  };
  // Version 1 adds -fam and igwall but no delete_auto or gtrel; version 3 adds those and the
  // braced fidap path. Version 4 brings the intersect-all curve, gmax 0.000 and density boxes, and
  // version 5 adds n_processors to smoothing. Version 7 keeps only points, intersection and
  // clearing, and -1 keeps only points and clearing.
  const std::vector<Case> cases = {
      {1, 0,
       {"-fam QV_STL.03}", "gnatref 10 igwall 0\n", "ic_coords_dir_into_global",
        "{QV_STL.00/0 QV_STL.03/0}", "{QV_STL.03/0 QV_STL.07/0}",
        "iterations 5 prism_warp_weight 0.5", "ic_save_tetin qv_tmp.tin 0 0\nic_undo_group_begin",
        "\"C:/ICEM/v11/icemcfd/output-interfaces/fidap\"", "-tol 0.0\n"},
       {"delete_auto", "gtrel", "MOVED_ORFN", "n_processors 2\n"}},
      {3, 1,
       {"run_cutter 1 delete_auto 1", "gttol 0.001 gtrel 1 gnat 0.500", "{QV_STL.00/0 QV_STL.07/0}",
        "{C:/ICEM/v11/icemcfd/output-interfaces/fidap}", "-tol 0.0 -fam\n"},
       {"BOUNDING-BOX", "ic_curve intersect", "gmax 0.000"}},
      {4, 1,
       {"ic_curve intersect", "gmax 0.000", "# MESH PARAM (BOUNDING-BOX)\nset snam03"},
       {"ic_geo_intersect_surfs_by_groups", "n_processors 2\n"}},
      {5, 0, {"laplace 1 n_processors 2\n", "smooth TRI_3 n_processors 2\n"}, {"BOUNDING-BOX"}},
      {2, 0, {"gedgec 0.20 "}, {"gedgec 0.21 "}, 1.0},  // 1 x 0.15 + 0.05
      {7, 1, {"# MAKE POINTS", "ic_curve intersect", "# CLEAR"},
       {"# STL READ", "MESH PARAM", "EXTRACT_CURVE", "MESHING TETRA", "FIDAP"}},
      {-1, 1, {"# MAKE POINTS", "# CLEAR"},
       {"# STL READ", "INTERSECT_SURFACE", "MESH PARAM", "MESHING TETRA", "FIDAP"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("version " + std::to_string(c.version));
    TempFolder dir;
    RegionSettings s;
    // In every case, region 7 extracts curves and region 3 gets a density box.
    s.curve_flags[7] = 1;
    s.box_flags[3] = 1;
    std::vector<int32_t> regions = {0, 3, 7};
    // Thirteen points make the last one pnt.12, which is checked below in every version.
    std::vector<Point3fData> points(13, Point3fData{0.5f, -1.25f, 2.0f});
    IcemScriptData d = script_data(dir.file("replay.tcl"), c.version, regions, s);
    d.intersect_all = c.intersect_all;
    d.edge_factor = c.edge_factor;
    d.points = points;
    ASSERT_EQ(write_icem_script(d), 1);
    std::string script = read_bytes(d.script_path);
    for (const std::string& text : c.present) EXPECT_NE(script.find(text), std::string::npos) << text;
    for (const std::string& text : c.absent) EXPECT_EQ(script.find(text), std::string::npos) << text;
    EXPECT_NE(script.find("pnt.12 0.500000,-1.250000,2.000000\n"), std::string::npos);
    EXPECT_TRUE(is_complete_tcl(d.script_path));
  }
}

TEST(IcemScript, PairsFollowListPositions) {
  TempFolder dir;
  std::vector<int32_t> regions = {0, 3, 7};
  // With three regions, pairs appear as (1,2), (1,3), (2,3) by list position, not by the region
  // numbers 0, 3 and 7.
  IcemScriptData d = script_data(dir.file("replay.tcl"), 0, regions, kDefaults);
  ASSERT_EQ(write_icem_script(d), 1);
  std::string script = read_bytes(d.script_path);
  std::size_t a = script.find("{MOVED_ORFN1/0 MOVED_ORFN2/0}");
  std::size_t b = script.find("{MOVED_ORFN1/0 MOVED_ORFN3/0}");
  std::size_t c = script.find("{MOVED_ORFN2/0 MOVED_ORFN3/0}");
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  ASSERT_NE(c, std::string::npos);
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
}

// A folder that Tcl would read as commands or variables is refused, and no
// script (nor an older one) is changed.
TEST(IcemScript, RefusesFoldersThatTclWouldInterpret) {
  // Each folder holds a Tcl-special character: brackets, dollar, double quote, braces or a
  // newline.
  const std::vector<std::string> folders = {"C:\\ICEM[exec rm]", "/opt/$HOME", "/opt/a\"b",
                                            "/opt/{x}", "/opt/a}b", "/opt/a\nb"};
  for (const std::string& folder : folders) {
    TempFolder dir;
    std::vector<int32_t> regions = {1};
    for (int32_t version : {0, 2}) {
      IcemScriptData d = script_data(dir.file("replay.tcl"), version, regions, kDefaults);
      d.install_folder = folder;
      EXPECT_EQ(write_icem_script(d), -1) << folder;
      // Neither version writes a file for a refused folder.
      EXPECT_TRUE(dir.names().empty()) << folder;
    }
  }
}

TEST(IcemScript, RefusesRegionsWithoutSettings) {
  TempFolder dir;
  RegionSettings s;
  // box_flags is shortened to 5 entries, so region 6 lacks a setting, while 14 and -1 fall outside
  // the 14-entry vectors. Each list is refused without a file.
  s.box_flags.resize(5);
  for (std::vector<int32_t> regions : {std::vector<int32_t>{1, 14}, std::vector<int32_t>{-1},
                                       std::vector<int32_t>{6}}) {
    IcemScriptData d = script_data(dir.file("replay.tcl"), 2, regions, s);
    EXPECT_EQ(write_icem_script(d), -1);
    EXPECT_TRUE(dir.names().empty());
  }
}

TEST(IcemScript, FailedCreateOrWriteLeavesNoScript) {
  TempFolder dir;
  std::vector<int32_t> regions = {1, 2};
  // The script's folder does not exist, so creating the script fails with -1.
  IcemScriptData d = script_data(dir.file("missing/replay.tcl"), 2, regions, kDefaults);
  EXPECT_EQ(write_icem_script(d), -1);

  // 2000 point lines take far more than 4096 bytes, so the write fails under the limit and no
  // partial script is left behind.
  std::vector<Point3fData> points(2000, Point3fData{1, 2, 3});
  d = script_data(dir.file("replay.tcl"), 2, regions, kDefaults);
  d.points = points;
  {
    test::FileSizeLimit limit(4096);
    EXPECT_EQ(write_icem_script(d), -1);
  }
  EXPECT_TRUE(dir.names().empty());
}

}  // namespace
}  // namespace qv
