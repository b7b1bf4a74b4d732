/*
 * Tests the ICEM route of the runner. From the project's .set and .mesh, it writes a replay script
 * and one binary STL per mesh group. It imports a FIDAP neutral export into the project's .geom
 * and deletes the ICEM work files while keeping the surfaces. The fixture queues one ICEM job on a
 * project "knee" in a folder holding a blank, and names the project's files from its .sys path.
 * The script test compares bytes with write_icem_script fed the expected values, while the import
 * test checks the .geom's layout by offset.
 */
#include "jobdeck/icem_route.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "kernel/formats/icem_script.h"
#include "project/model/mesh_file.h"
#include "project/set_file.h"
#include "runner_fixture.h"
#include "support/fidap_cube.h"
#include "support/fixture_builder.h"

namespace jobdeck::test {
namespace {

using qv::test::FixtureBuilder;
using qv::test::read_bytes;

bool exists(const std::string& path) { return std::filesystem::exists(path); }

// A ".mesh" with groups 2 (one triangle) and 5 (two triangles) and, when
// `points`, two extra points.
qv::MeshData two_group_mesh(bool points) {
  qv::MeshData mesh;
  std::memcpy(mesh.magic, "MES8.0", 6);
  mesh.version = 80;
  for (int g : {2, 5}) {
    mesh.group_present[g] = 1;
    mesh.node_count[g] = 4;
    // Node 2's z equals the group number, so the STL test can tell which group a file was written
    // from.
    mesh.nodes[g] = {{0, 0, 0}, {1, 0, 0}, {0, 1, float(g)}, {1, 1, 0}};
    mesh.triangle_count[g] = g == 2 ? 1 : 2;
    mesh.triangles[g] = g == 2 ? std::vector<int32_t>{0, 1, 2} : std::vector<int32_t>{0, 1, 2, 1, 3, 2};
  }
  if (points) mesh.extra_points = {{1, 2, 3}, {4, 5, 6}};
  // The count is kept equal to the vector's size, which is 0 when there are no points.
  mesh.extra_point_count = static_cast<int32_t>(mesh.extra_points.size());
  return mesh;
}

// A FIDAP export of one tetrahedron over the corners (0,0,0), (1,0,0),
// (0,1,0), (0,0,1), given in that order.
std::string one_tetra_fidap() {
  return qv::test::fidap_header(4, 1, 1) + "NODAL COORDINATES\n" +
         "1 0.0 0.0 0.0\n2 1.0 0.0 0.0\n3 0.0 1.0 0.0\n4 0.0 0.0 1.0\n" + "ELEMENT GROUPS\n" +
         qv::test::fidap_group_line(1, 1, 4, 5) + "\nENTITY NAME:   fluid\n" + "1 1 2 3 4\n";
}

class IcemRoute : public ::testing::Test {
 public:
  void SetUp() override {
    s = f.state();
    s.icem_folder = f.icem;
    sys_path = f.project(f.root + "/projects/p one", "knee", kMeshStatus);
    s.queue_paths = {sys_path};
    // The queue head is marked as an ICEM job, and the queue's paths, types and count are kept in
    // step.
    s.queue_types = {std::string(kJobIcem)};
    s.queue_count = 1;
  }

  std::string component(const char* ext) const {
    // The last four characters are swapped for ext, so ".../knee.sys" with ".set" gives
    // ".../knee.set".
    return sys_path.substr(0, sys_path.size() - 4) + ext;
  }

  qv::SetData settings() const {
    qv::SetData set{};
    EXPECT_EQ(qv::read_set_file(component(".set"), set), 1);
    return set;
  }

  RunnerFixture f;
  RunnerState s;
  std::string sys_path;
};

TEST_F(IcemRoute, ReplayScriptTakesTheSettingsAndTheMesh) {
  qv::SetData set = settings();
  set.mesh_gref = 2.5;
  set.mesh_gmax = 8;
  set.mesh_gnat = 1.5;
  set.region_curve_flags[5] = 1;
  set.region_scale_factors[2] = 0.5;
  set.region_box_sizes[5] = 3;
  set.region_box_flags[5] = 1;
  set.processor_count = 3;
  set.edge_factor = 0.75;
  // A release whose scripts can intersect all surfaces at once.
  s.icem_version = 5;
  std::string scripts[2];
  // This covers all four pairs of intersect mode and extra points. The .set and .mesh are
  // rewritten before each script.
  for (int32_t mode : {1, 2}) {
    for (bool points : {true, false}) {
      set.intersect_mode = mode;
      ASSERT_EQ(qv::write_set_file(component(".set"), set), 1);
      ASSERT_EQ(qv::write_mesh_file(component(".mesh"), two_group_mesh(points)), 1);
      ASSERT_TRUE(write_icem_replay_script(s));

      // The same script written straight from the values it should be given.
      const std::vector<int32_t> regions = {2, 5};
      const std::vector<qv::Point3fData> marker = {{1, 2, 3}, {4, 5, 6}};
      qv::IcemScriptData expected;
      expected.script_path = f.temp.file("expected.med");
      expected.model_name = "qv_tmp";
      expected.install_folder = f.icem;
      expected.output_name = "qv_tmp";
      expected.version = s.icem_version;
      // The regions are the two groups present in the mesh.
      expected.regions = regions;
      // Intersect mode 2 sets intersect_all, and mode 1 leaves it 0.
      expected.intersect_all = mode == 2 ? 1 : 0;
      // The sizes are mesh_gref, mesh_gmax and mesh_gnat, in that order.
      expected.sizes = {2.5, 8, 1.5};
      expected.curve_flags = set.region_curve_flags;
      expected.scale_factors = set.region_scale_factors;
      expected.box_sizes = set.region_box_sizes;
      expected.box_flags = set.region_box_flags;
      expected.processor_count = 3;
      expected.edge_factor = 0.75;
      // The mesh's extra points reach the script only when the mesh has them.
      if (points) expected.points = marker;
      ASSERT_EQ(qv::write_icem_script(expected), 1);
      EXPECT_EQ(read_bytes(s.replay_script_path), read_bytes(expected.script_path))
          << "intersect mode " << mode << ", points " << points;
      // For each mode, the script kept is the last one written, which is the one without points.
      scripts[mode - 1] = read_bytes(s.replay_script_path);
    }
  }
  EXPECT_NE(scripts[0], scripts[1]) << "the intersect mode reaches the script";
}

TEST_F(IcemRoute, ReplayScriptRefusals) {
  ASSERT_EQ(qv::write_mesh_file(component(".mesh"), two_group_mesh(false)), 1);
  RunnerState no_script_folder = f.state();
  no_script_folder.icem_folder = f.icem;
  no_script_folder.queue_paths = s.queue_paths;
  no_script_folder.queue_count = 1;
  // The script's folder does not exist, so the script cannot be created.
  no_script_folder.replay_script_path = f.temp.file("missing/replay.med");
  RunnerState empty = f.state();
  RunnerState long_folder = f.state();
  long_folder.queue_paths = s.queue_paths;
  long_folder.queue_count = 1;
  // An ICEM folder of about 600 characters is refused, like the long work folder in the child
  // starts.
  long_folder.icem_folder = std::string(600, 'i');
  EXPECT_FALSE(write_icem_replay_script(no_script_folder)) << "script cannot be created";
  EXPECT_FALSE(write_icem_replay_script(empty)) << "empty queue";
  EXPECT_FALSE(write_icem_replay_script(long_folder)) << "ICEM folder too long";
  EXPECT_FALSE(exists(s.replay_script_path));
  std::filesystem::remove(component(".mesh"));
  // The same state that wrote a script before now fails once its .mesh is gone.
  EXPECT_FALSE(write_icem_replay_script(s)) << "no .mesh";
}

TEST_F(IcemRoute, OneStlFilePerGroupWithTriangles) {
  ASSERT_EQ(qv::write_mesh_file(component(".mesh"), two_group_mesh(false)), 1);
  ASSERT_TRUE(write_stl_surfaces(s));
  // All 14 group numbers are checked, and only the groups with triangles get a file named
  // qv_tmp.stNN.
  for (int g = 0; g < 14; ++g) {
    char name[16];
    std::snprintf(name, sizeof name, "qv_tmp.st%02d", g);
    const std::string path = s.work_folder + name;
    if (g != 2 && g != 5) {
      EXPECT_FALSE(exists(path)) << name;
      continue;
    }
    const std::string bytes = read_bytes(path);
    const uint32_t triangles = g == 2 ? 1 : 2;
    // A binary STL has an 80-byte header, a 4-byte facet count and 50 bytes per facet, so group 2
    // gives 134 bytes and group 5 gives 184.
    ASSERT_EQ(bytes.size(), 84u + 50u * triangles) << name;
    uint32_t count = 0;
    std::memcpy(&count, bytes.data() + 80, 4);
    EXPECT_EQ(count, triangles) << name;
    float third_z = 0;  // third vertex of the first facet: node 2, z = g
    // The offset skips the header and count (84), the facet normal (12), two vertices (24) and the
    // third vertex's x and y (8), landing on its z.
    std::memcpy(&third_z, bytes.data() + 84 + 12 + 24 + 8, 4);
    EXPECT_EQ(third_z, float(g)) << name;
  }
  RunnerState empty = f.state();
  // An empty queue writes no surfaces.
  EXPECT_FALSE(write_stl_surfaces(empty));
  std::filesystem::remove(component(".mesh"));
  EXPECT_FALSE(write_stl_surfaces(s));
}

TEST_F(IcemRoute, ImportsAOneTetrahedronMesh) {
  RunnerFixture::write(s.fidap_file_path, one_tetra_fidap());
  // A ".geom" under another case is replaced under its own name.
  const std::string old_geom = component(".GEOM");
  RunnerFixture::write(old_geom, "old");
  ASSERT_TRUE(import_fidap_mesh(s));
  EXPECT_FALSE(exists(component(".geom")));
  const std::string bytes = read_bytes(old_geom);
  // The layout sums to 352 bytes: 8 magic, 8 int32 header fields, 12 floats, 4 tetra nodes, a
  // region, 4 faces of 3 nodes, 4 region pairs, 3 ints, 3 doubles and 16 doubles.
  ASSERT_EQ(bytes.size(), 352u);
  auto i32 = [&](std::size_t at) {
    int32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  auto f32 = [&](std::size_t at) {
    float v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  auto f64 = [&](std::size_t at) {
    double v;
    std::memcpy(&v, bytes.data() + at, 8);
    return v;
  };
  EXPECT_EQ(bytes.substr(0, 8), std::string("GEO100\0\0", 8));
  const std::vector<int32_t> header = {0, 4, 1, 4, 1, 1, 0, -1};  // flag, N, T, F, G, P, specials, region
  for (std::size_t k = 0; k < header.size(); ++k) EXPECT_EQ(i32(8 + 4 * k), header[k]) << k;
  // Nodes in z, y, x order: as given here.
  const float coords[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int k = 0; k < 12; ++k) EXPECT_EQ(f32(40 + 4 * k), coords[k]) << k;
  // The tetra as the reader orders its nodes (fourth, third, first, second).
  const int32_t tetra[4] = {3, 2, 0, 1};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(i32(88 + 4 * k), tetra[k]);
  EXPECT_EQ(i32(104), 0);  // region of the tetra
  for (int t = 0; t < 4; ++t) {
    for (int k = 0; k < 3; ++k) {
      // Each face's nodes must lie in 0..3, the tetra's own nodes, but their order is not fixed.
      EXPECT_GE(i32(108 + 12 * t + 4 * k), 0);
      EXPECT_LE(i32(108 + 12 * t + 4 * k), 3);
    }
    EXPECT_EQ(i32(156 + 8 * t), 0);       // own region
    EXPECT_EQ(i32(156 + 8 * t + 4), -1);  // outside
  }
  EXPECT_EQ(i32(188), 0);  // the one distinct pair: 0, -1, 0
  EXPECT_EQ(i32(192), -1);
  EXPECT_EQ(i32(196), 0);
  for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(f64(200 + 8 * k), 0.25);
  // The ones fall at 0, 5, 10 and 15, the diagonal of a 4 x 4 laid out by rows.
  for (int k = 0; k < 16; ++k) EXPECT_EQ(f64(224 + 8 * k), k % 5 == 0 ? 1.0 : 0.0) << k;
}

TEST_F(IcemRoute, FailedImportKeepsTheOldGeom) {
  RunnerFixture::write(component(".geom"), "old model");
  EXPECT_FALSE(import_fidap_mesh(s)) << "no export";
  RunnerFixture::write(s.fidap_file_path, one_tetra_fidap().substr(0, 200));
  // A truncated export fails as well, and neither failure touches the existing .geom.
  EXPECT_FALSE(import_fidap_mesh(s)) << "export cut short";
  EXPECT_EQ(read_bytes(component(".geom")), "old model");
  // The export is found whatever its case; an empty queue imports nothing.
  std::filesystem::remove(s.fidap_file_path);
  // The export is written only under an upper-case name.
  RunnerFixture::write(s.work_folder + "QV_TMP.fdneut", one_tetra_fidap());
  RunnerState empty = f.state();
  // An empty queue imports nothing, even with an export present.
  EXPECT_FALSE(import_fidap_mesh(empty));
  EXPECT_TRUE(import_fidap_mesh(s));
  // The import replaces the old .geom with the same 352-byte model as the one-tetrahedron test.
  EXPECT_EQ(read_bytes(component(".geom")).size(), 352u);
}

TEST_F(IcemRoute, DeletesTheWorkFilesButNotTheSurfaces) {
  // The work files are listed in mixed case. qv_tmp.st00 is an STL surface, and other.tin has
  // another base name, so both must survive.
  for (const char* name : {"qv_tmp.FDREAD", "QV_TMP.FBC_OLD", "qv_tmp.fbc", "qv_tmp.tin", "qv_tmp.uns",
                           "replay.med", "qv_tmp.FDNEUT", "qv_tmp.st00", "other.tin"})
    RunnerFixture::write(s.work_folder + name, "x");
  delete_icem_work_files(s);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(s.work_folder))
    left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"other.tin", "qv_tmp.st00"}));
  delete_icem_work_files(s);  // nothing left to delete: no harm
}

}  // namespace
}  // namespace jobdeck::test
