/*
 * Checks how the mesher settings are read from the preferences text. A line holding the key
 * MESH_DIR takes the whole next line as the folder, and ICEM_VERS takes a number on its own line;
 * for either key, a later line wins. Without a usable folder, the defaults and the own mesher
 * remain, and the batch path is always built as the folder plus "/bin/med_batch". Missing or
 * unreadable files give the same defaults, and the runner's own read fills its state from the
 * fixture root.
 */
#include "jobdeck/mesher_settings.h"

#include <gtest/gtest.h>

#include "runner_fixture.h"
#include "support/unreadable_paths.h"

namespace jobdeck::test {
namespace {

// One preferences text and the folder, version and route expected from it.
struct SettingsCase {
  const char* what;
  std::string file;  // preferences text
  std::string folder;
  int32_t version;
  MeshRoute route;
};

const std::string kDefault(kDefaultIcemFolder);

TEST(MesherSettings, ReadFromThePreferences) {
  // Long enough to go past the path buffers, so the folder is refused and the defaults stay.
  const std::string long_value(600, 'a');
  const SettingsCase cases[] = {
      {"no keys", "BATCHTEMP_DIR\n/tmp/x\n", kDefault, 3, MeshRoute::own_mesher},
      {"folder and version", "MESH_DIR\n/opt/icem\nICEM_VERS 5\n", "/opt/icem", 5, MeshRoute::icem},
      {"trailing separators and blanks go", "MESH_DIR\n/opt/icem cfd//  \n", "/opt/icem cfd", 3, MeshRoute::icem},
      {"a lone separator stays", "MESH_DIR\n/\n", "/", 3, MeshRoute::icem},
      {"CR LF lines", "MESH_DIR\r\n/opt/icem\r\nICEM_VERS 7\r\n", "/opt/icem", 7, MeshRoute::icem},
      {"key on the last line keeps the default", "ICEM_VERS 4\nMESH_DIR", kDefault, 4, MeshRoute::own_mesher},
      {"key on the last line keeps the earlier value", "MESH_DIR\n/first\nMESH_DIR\n", "/first", 3,
       MeshRoute::icem},
      {"blank value keeps the folder", "MESH_DIR\n   \n", kDefault, 3, MeshRoute::own_mesher},
      {"value over the path buffers is refused", "MESH_DIR\n/" + long_value + "\n", kDefault, 3,
       MeshRoute::own_mesher},
      {"indented key", "   MESH_DIR\n/ind\n", "/ind", 3, MeshRoute::icem},
      {"comment line", "#MESH_DIR\n/c\n# ICEM_VERS 9\n", kDefault, 3, MeshRoute::own_mesher},
      {"word instead of a version", "ICEM_VERS abc\n", kDefault, 3, MeshRoute::own_mesher},
      {"later lines win", "ICEM_VERS 5\nMESH_DIR\n/a\nICEM_VERS 8\nMESH_DIR\n/b\n", "/b", 8, MeshRoute::icem},
      {"the value line is no key line", "MESH_DIR\nICEM_VERS 9\n", "ICEM_VERS 9", 3, MeshRoute::icem},
  };
  for (const SettingsCase& c : cases) {
    // A new folder for each case, so no file is carried over.
    TempFolder dir;
    const std::string path = dir.write("pref.ini", c.file);
    MesherSettings s = read_mesher_settings(path);
    EXPECT_EQ(s.icem_folder, c.folder) << c.what;
    // For example, "/opt/icem" gives "/opt/icem/bin/med_batch".
    EXPECT_EQ(s.icem_batch_path, c.folder + "/bin/med_batch") << c.what;
    EXPECT_EQ(s.icem_version, c.version) << c.what;
    EXPECT_EQ(s.mesh_route, c.route) << c.what;
  }
}

TEST(MesherSettings, MissingOrUnreadableFileLeavesTheDefaults) {
  qv::test::UnreadablePaths unreadable;
  std::vector<qv::test::UnreadablePath> paths = unreadable.all();
  paths.push_back({"missing", "/no/such/pref.ini"});
  for (const qv::test::UnreadablePath& p : paths) {
    SCOPED_TRACE(p.kind);
    // Every unreadable kind and a missing path give the same four defaults.
    MesherSettings s = qv::test::read_without_waiting(p.path, [&] { return read_mesher_settings(p.path); });
    EXPECT_EQ(s.icem_folder, kDefault);
    EXPECT_EQ(s.icem_batch_path, kDefault + "/bin/med_batch");
    EXPECT_EQ(s.icem_version, 3);
    EXPECT_EQ(s.mesh_route, MeshRoute::own_mesher);
  }
}

// With the fixture's preferences, the runner takes the icem folder and the icem route.
TEST(MesherSettings, TheRunnerReadsThemFromItsRoot) {
  RunnerFixture f;
  RunnerState s = f.state();
  read_icem_settings(s);
  EXPECT_EQ(s.icem_folder, f.icem);
  EXPECT_EQ(s.icem_batch_path, f.icem + "/bin/med_batch");
  EXPECT_EQ(s.mesh_route, MeshRoute::icem);
}

}  // namespace
}  // namespace jobdeck::test
