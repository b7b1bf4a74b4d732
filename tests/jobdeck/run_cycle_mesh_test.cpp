// Mesh jobs through the whole run cycle: the own mesher and the ICEM CFD
// route, their status updates, stops, halts, and the outcome sounds.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>

#include <functional>
#include <map>

#include "project/model/mesh_file.h"
#include "run_cycle_fixture.h"
#include "support/fidap_cube.h"

namespace jobdeck::test {
namespace {

// MeshRun adds scenario writers and a manual tick loop to RunCycleTest. Each test opens a form,
// queues projects, presses Execute and then checks the log, state line, queue fields, project
// status and sounds played.
class MeshRun : public RunCycleTest {
 protected:
  // Writes the own mesher's script into the fixture's program folder; every test calls it before
  // clicking Execute, so the child reads the script at its start.
  void mesher_plays(const std::string& scenario) {
    write_scenario(fixture->program_folder, qv::kMesherProgram, scenario);
  }
  // The ICEM route's batch script goes into the ICEM folder's bin subfolder, the folder
  // IcemRouteHalts empties of med_batch to make the start fail.
  void icem_plays(const std::string& scenario) { write_scenario(fixture->icem + "/bin", qv::kIcemBatchProgram, scenario); }

  // Ticks until the child has been killed for a stop and its end is seen.
  void tick_times(int n) {
    // Calls the timer slot directly with no event loop, so a test knows exactly how many ticks
    // ran; callers pass 2 or 3.
    for (int i = 0; i < n; ++i) form->SyncTimerTimer();
  }
};

// Two projects share one script, so both end alike: the success text, COMP_GEOM 2 and the complete
// sound, or the failure text, 0 and the fail sound.
TEST_F(MeshRun, OwnMesherOutcomes) {
  struct Case {
    const char* scenario;
    bool succeeded;
  };
  // End lines carrying 0 or 3 count as success; an end of -2, a run that stops printing without an
  // end line, or an exit code of 1 all count as failure.
  const Case cases[] = {{"print ##$$ExJp4 proc 40\nprint ##$$ExJp4 end 0\n", true},
                        {"print ##$$ExCommon end 3\n", true},
                        {"print ##$$ExJp4 end -2\n", false},
                        {"print ##$$ExJp4 proc 40\n", false},  // ends without an end line
                        {"exit 1\n", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    open();
    // A failed mesh still takes its entry off the queue, since queue_count ends at 0 in every
    // case.
    const std::string a = mesh_project("a"), b = mesh_project("b");
    queue(a, kJobOwnMesher);
    queue(b, kJobOwnMesher);
    mesher_plays(c.scenario);
    form->ExecuteBtn->click();
    // These are checked right after the click, before any tick: the run has started and only
    // Interrupt is live.
    ASSERT_TRUE(form->running);
    EXPECT_FALSE(form->ExecuteBtn->isEnabled());
    EXPECT_TRUE(form->InteruptBtn->isEnabled());
    EXPECT_EQ(state_line(), "State : Meshing is running");
    run_queue();

    const std::string text = c.succeeded ? "Meshing successful." : "Meshing failed.";
    const auto lines = log_lines();
    // Each entry logs a "NO.n path" line and then its result line, in queue order, so two entries
    // give four lines.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "NO.1 " + a);
    EXPECT_TRUE(is_result_line(lines[1], 1, text)) << lines[1];
    EXPECT_EQ(lines[2], "NO.2 " + b);
    EXPECT_TRUE(is_result_line(lines[3], 2, text)) << lines[3];
    EXPECT_EQ(state_line(), "State : Meshing finish.");
    EXPECT_EQ(form->queue_count, 0);
    // The progress bar reads 100 at the end whether the meshing succeeded or failed.
    EXPECT_EQ(form->LogProcess->value(), 100);
    EXPECT_TRUE(form->CloseBtn->isEnabled());
    for (const std::string& p : {a, b}) EXPECT_EQ(status_of(p).status[qv::COMP_GEOM], c.succeeded ? 2 : 0);
    // A sound after each ended step.
    EXPECT_EQ(played, std::vector<std::string>(2, c.succeeded ? complete_sound() : fail_sound()));
    // A plain mesh failure raises no dialog; dialogs come only from a failed start or a failed
    // project update, as later tests show.
    EXPECT_TRUE(dialogs.texts().empty());
    // Each case resets by hand so the next open() starts with a new form and no recorded sounds.
    TearDown();
    form.reset();
    played.clear();
  }
}

// The "japanese" setting changes both the state line and the result text.
TEST_F(MeshRun, JapaneseLines) {
  open("japanese");
  const std::string a = mesh_project("a");
  queue(a, kJobOwnMesher);
  mesher_plays("print ##$$ExJp4 end 0\n");
  form->ExecuteBtn->click();
  EXPECT_EQ(state_line(), "状態 : メッシュ生成プログラム処理中");
  run_queue();
  ASSERT_EQ(log_lines().size(), 2u);
  EXPECT_TRUE(is_result_line(log_lines()[1], 1, "メッシュ生成・正常終了"));
  EXPECT_EQ(state_line(), "状態 : メッシュ生成プログラム終了");
}

TEST_F(MeshRun, SoundOffPlaysNothing) {
  open();
  queue(mesh_project("a"), kJobOwnMesher);
  mesher_plays("print ##$$ExJp4 end 0\n");
  // Sound is on after open(), as the other tests hear sounds, so this click turns it off; the
  // queue still runs to empty.
  form->SoundOn->click();
  form->ExecuteBtn->click();
  run_queue();
  EXPECT_TRUE(played.empty());
  EXPECT_EQ(form->queue_count, 0);
}

// The real SyncTimer runs at 10 ms under processEvents instead of manual ticks. The loop is capped
// at 1000 rounds of 5 ms, and the timer must stop itself once the queue is done.
TEST_F(MeshRun, TheTimerDrivesTheQueue) {
  open();
  queue(mesh_project("a"), kJobOwnMesher);
  queue(mesh_project("b"), kJobOwnMesher);
  mesher_plays("print ##$$ExJp4 end 0\n");
  form->SyncTimer->setInterval(10);
  form->ExecuteBtn->click();
  for (int i = 0; i < 1000 && form->running; ++i) {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(form->running);
  EXPECT_FALSE(form->SyncTimer->isActive());
  EXPECT_EQ(form->queue_count, 0);
  EXPECT_EQ(log_lines().size(), 4u);
}

TEST_F(MeshRun, StopKillsTheMesherAndHaltsWithTheEntryKept) {
  open();
  const std::string a = mesh_project("a"), b = mesh_project("b");
  queue(a, kJobOwnMesher);
  queue(b, kJobOwnMesher);
  // "hang" keeps the child alive after its progress line, so only the stop ends it.
  mesher_plays("print ##$$ExJp4 proc 10\nhang\n");
  form->ExecuteBtn->click();
  // The pid is kept so process_gone can check it after the stop tick.
  const pid_t pid = form->child_process->pid();
  form->InteruptBtn->click();
  form->SyncTimerTimer();
  // Killed in this tick; its end is seen on the next.
  EXPECT_TRUE(process_gone(pid));
  // Only the header line so far: the result line waits for the tick that sees the exit.
  EXPECT_TRUE(form->running);
  EXPECT_EQ(log_lines().size(), 1u);
  tick_times(3);
  EXPECT_FALSE(form->running);
  ASSERT_EQ(log_lines().size(), 2u);
  EXPECT_TRUE(is_result_line(log_lines()[1], 1, "Meshing failed."));
  // Both entries stay, a still heads the queue, the counter is back to 0 and stop_requested is
  // cleared, so a later Execute starts again from a.
  EXPECT_EQ(form->queue_count, 2);
  EXPECT_EQ(form->queue_paths[0], a);
  EXPECT_EQ(form->project_counter, 0);
  EXPECT_FALSE(form->stop_requested);
  EXPECT_EQ(played, std::vector<std::string>{fail_sound()});
  EXPECT_EQ(status_of(a).status[qv::COMP_GEOM], 0);
}

TEST_F(MeshRun, AStopAfterASuccessfulMeshRemovesTheEntryAndHalts) {
  open();
  const std::string a = mesh_project("a"), b = mesh_project("b");
  queue(a, kJobOwnMesher);
  queue(b, kJobOwnMesher);
  mesher_plays("print ##$$ExJp4 end 0\nhang\n");
  form->ExecuteBtn->click();
  // Ticks until the success has been read while the child still hangs, so the stop lands between
  // the outcome and the exit.
  for (int i = 0; i < 1000 && !form->outcome_awaits_exit; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    form->SyncTimerTimer();
  }
  ASSERT_TRUE(form->outcome_awaits_exit);
  // A stop at this point keeps the success: status 2, the complete sound, a removed and the
  // counter at 1.
  form->InteruptBtn->click();
  tick_times(2);
  EXPECT_FALSE(form->running);
  ASSERT_EQ(log_lines().size(), 2u);
  EXPECT_TRUE(is_result_line(log_lines()[1], 1, "Meshing successful."));
  EXPECT_EQ(status_of(a).status[qv::COMP_GEOM], 2);
  // The meshed project has left the queue; the next one waits.
  EXPECT_EQ(form->queue_count, 1);
  EXPECT_EQ(form->queue_paths[0], b);
  EXPECT_EQ(form->project_counter, 1);
  EXPECT_EQ(played, std::vector<std::string>{complete_sound()});
}

TEST_F(MeshRun, AFailedStatusUpdateHaltsWithTheLineWritten) {
  open();
  const std::string a = mesh_project("a");
  queue(a, kJobOwnMesher);
  mesher_plays("print ##$$ExJp4 end 0\n");
  form->ExecuteBtn->click();
  // Removing the project file after the start makes the status update fail once the mesher ends.
  std::filesystem::remove(a);
  run_queue();
  EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Project files reconstruction failed."});
  ASSERT_EQ(log_lines().size(), 2u);
  EXPECT_TRUE(is_result_line(log_lines()[1], 1, "Meshing successful."));
  EXPECT_EQ(form->queue_count, 1);
  // The result line is written, but the failed update raises a dialog, keeps the entry and plays
  // no sound.
  EXPECT_TRUE(played.empty());
}

TEST_F(MeshRun, ANextEntryThatDoesNotStartHaltsWithoutSound) {
  open();
  const std::string a = mesh_project("a"), b = mesh_project("b");
  queue(a, kJobOwnMesher);
  queue(b, kJobOwnMesher);
  // Without b's ".set", b cannot start after a finishes.
  std::filesystem::remove(component(b, ".set"));
  mesher_plays("print ##$$ExJp4 end 0\n");
  form->ExecuteBtn->click();
  run_queue();
  // Both dialogs come from b's failed start; a's success plays no sound either, b stays at the
  // head with the counter at 1, and Execute is enabled again.
  EXPECT_EQ(dialogs.texts(), (std::vector<std::string>{"Failed to read project file(.set).", "Meshing failed."}));
  EXPECT_EQ(form->queue_count, 1);
  EXPECT_EQ(form->queue_paths[0], b);
  EXPECT_EQ(form->project_counter, 1);
  EXPECT_TRUE(played.empty());
  EXPECT_TRUE(form->ExecuteBtn->isEnabled());
}

TEST_F(MeshRun, TheSelectionStaysOnItsEntryWhenTheHeadLeaves) {
  struct Case {
    int selected;            // row selected while the head runs
    int selection_after;     // once the head has left
    std::vector<std::string> after_delete;  // names queued after a Delete press
  };
  // When a leaves, each row below it moves up one. Row 0 was a itself, so nothing stays selected.
  // Row 1, b, becomes row 0, the running head, which Delete leaves alone. Row 2, c, becomes row 1,
  // which Delete removes.
  const Case cases[] = {
      {0, -1, {"b", "c"}},  // the head itself: nothing selected
      {1, 0, {"b", "c"}},   // the next head, now running: Delete does nothing
      {2, 1, {"b"}},        // stays on c
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected);
    open();
    std::map<std::string, std::string> names;
    for (const char* name : {"a", "b", "c"}) {
      // Names carry the case number, so each case queues paths of its own.
      const std::string path = mesh_project(std::string(name) + std::to_string(c.selected));
      names[path] = name;
      queue(path, kJobOwnMesher);
    }
    mesher_plays("print ##$$ExJp4 end 0\n");
    form->ExecuteBtn->click();
    form->ProjectList->setCurrentRow(c.selected);
    // The tick after the child's exit is what takes the head off the queue and moves the
    // selection.
    wait_for_child_exit();
    form->SyncTimerTimer();
    ASSERT_TRUE(form->running);
    ASSERT_EQ(form->queue_count, 2);
    EXPECT_EQ(form->selection, c.selection_after);
    EXPECT_EQ(form->ProjectList->currentRow(), c.selection_after);
    form->DelBtn->click();
    std::vector<std::string> left;
    for (const std::string& path : form->queue_paths) left.push_back(names[path]);
    EXPECT_EQ(left, c.after_delete);
    TearDown();
    form.reset();
  }
}

// Each of the 100 rounds kills the hanging child within two ticks, keeps the single entry and
// plays one fail sound, so 100 sounds in all.
TEST_F(MeshRun, ManyStopsInARowLeaveNoChildBehind) {
  open();
  queue(mesh_project("a"), kJobOwnMesher);
  mesher_plays("hang\n");
  for (int i = 0; i < 100; ++i) {
    form->ExecuteBtn->click();
    ASSERT_TRUE(form->running) << i;
    const pid_t pid = form->child_process->pid();
    form->InteruptBtn->click();
    tick_times(2);
    ASSERT_FALSE(form->running) << i;
    ASSERT_TRUE(process_gone(pid)) << i;
  }
  EXPECT_EQ(form->queue_count, 1);
  EXPECT_EQ(played.size(), 100u);
}

// A ".mesh" with one surface group, group 2, of one triangle.
void write_one_group_mesh(const std::string& path) {
  // Only index 2 of the per-group fields is filled: three nodes and one triangle whose indices 0,
  // 1 and 2 refer to those nodes.
  qv::MeshData mesh;
  std::memcpy(mesh.magic, "MES8.0", 6);
  mesh.version = 80;
  mesh.group_present[2] = 1;
  mesh.node_count[2] = 3;
  mesh.nodes[2] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  mesh.triangle_count[2] = 1;
  mesh.triangles[2] = {0, 1, 2};
  ASSERT_EQ(qv::write_mesh_file(path, mesh), 1);
}

// A FIDAP export of one tetrahedron.
std::string one_tetra_fidap() {
  // The element line "1 1 2 3 4" lists the four nodes given above under the entity named fluid.
  return qv::test::fidap_header(4, 1, 1) + "NODAL COORDINATES\n" +
         "1 0.0 0.0 0.0\n2 1.0 0.0 0.0\n3 0.0 1.0 0.0\n4 0.0 0.0 1.0\n" + "ELEMENT GROUPS\n" +
         qv::test::fidap_group_line(1, 1, 4, 5) + "\nENTITY NAME:   fluid\n" + "1 1 2 3 4\n";
}

TEST_F(MeshRun, IcemRouteImportsTheMeshAndClearsItsWorkFiles) {
  open();
  const std::string a = mesh_project("a");
  write_one_group_mesh(component(a, ".mesh"));
  queue(a, kJobIcem);
  RunnerFixture::write(fixture->icem + "/bin/tetra.fdneut", one_tetra_fidap());
  // The script copies the fixture's tetra export to the work file name and writes the .TIN and
  // .uns files, so the test can see all three removed after the import.
  icem_plays("copy $dir/tetra.fdneut qv_tmp.FDNEUT\nwrite qv_tmp.TIN tin\nwrite qv_tmp.uns uns\n");
  form->ExecuteBtn->click();
  ASSERT_TRUE(form->running) << (dialogs.texts().empty() ? "" : dialogs.texts().front());
  // At the start the progress reads 10. replay.med and qv_tmp.st02 are in the work folder, but
  // qv_tmp.st00 is not.
  EXPECT_EQ(form->LogProcess->value(), 10);
  EXPECT_TRUE(exists(fixture->work + "/replay.med"));
  EXPECT_TRUE(exists(fixture->work + "/qv_tmp.st02"));
  EXPECT_FALSE(exists(fixture->work + "/qv_tmp.st00"));
  run_queue();

  EXPECT_TRUE(dialogs.texts().empty()) << dialogs.texts().front();
  ASSERT_EQ(log_lines().size(), 2u);
  EXPECT_TRUE(is_result_line(log_lines()[1], 1, "Meshing successful."));
  const std::string geom = read_bytes(component(a, ".geom"));
  // The imported .geom is checked only by its size and its first twelve bytes.
  ASSERT_EQ(geom.size(), 352u);
  EXPECT_EQ(geom.substr(0, 8), std::string("GEO100\0\0", 8));
  EXPECT_EQ(geom.substr(8, 4), std::string(4, '\0'));  // model flag 0
  // An ICEM import sets COMP_GEOM to 1, where the own mesher's success sets 2.
  EXPECT_EQ(status_of(a).status[qv::COMP_GEOM], 1);
  for (const char* name : {"/replay.med", "/qv_tmp.FDNEUT", "/qv_tmp.TIN", "/qv_tmp.uns"})
    EXPECT_FALSE(exists(fixture->work + name)) << name;
  EXPECT_EQ(played, std::vector<std::string>{complete_sound()});
}

TEST_F(MeshRun, IcemRouteNeverImportsAStaleExport) {
  open();
  const std::string a = mesh_project("a");
  write_one_group_mesh(component(a, ".mesh"));
  queue(a, kJobIcem);
  // An export left by an earlier run; this run exports nothing.
  RunnerFixture::write(fixture->work + "/qv_tmp.FDNEUT", one_tetra_fidap());
  icem_plays("write qv_tmp.fbc fbc\n");
  form->ExecuteBtn->click();
  run_queue();
  ASSERT_EQ(log_lines().size(), 2u);
  EXPECT_TRUE(is_result_line(log_lines()[1], 1, "Meshing failed."));
  EXPECT_FALSE(exists(component(a, ".geom")));
  EXPECT_EQ(status_of(a).status[qv::COMP_GEOM], 0);
  EXPECT_FALSE(exists(fixture->work + "/qv_tmp.fbc"));
  // A plain ICEM failure takes the entry off the queue, unlike the halting cases below.
  EXPECT_EQ(form->queue_count, 0);
  EXPECT_EQ(played, std::vector<std::string>{fail_sound()});
}

// ICEM runs that do not start or whose end halts the queue: the entry stays
// the head every time.
TEST_F(MeshRun, IcemRouteHalts) {
  enum class Sound { none, complete, fail };
  struct Case {
    const char* name;
    bool with_mesh;       // the project has its ".mesh"
    bool batch_program;   // med_batch is where the settings say
    const char* scenario;
    std::function<void(const std::string& project)> after_start;
    std::vector<std::string> messages;  // "<icem>" stands for the ICEM program folder
    const char* result;   // the result line's text; nullptr: the run did not start
    Sound sound;
  };
  // The status-update case needs a real export, so the run reaches its result before the update
  // fails.
  const std::string exports = "copy $dir/tetra.fdneut qv_tmp.FDNEUT\n";
  const Case cases[] = {
      {"no .mesh", false, true, "", {}, {"Mesher input file(1) generation failed."}, nullptr, Sound::none},
      {"no batch program", true, false, "", {},
       {"Process creation failed.\nProgram not found : med_batch\nFolder searched : <icem>", "Meshing failed."},
       nullptr, Sound::none},
      {"status update fails", true, true, exports.c_str(),
       [](const std::string& project) { std::filesystem::remove(project); },
       {"Project files reconstruction failed."}, "Meshing successful.", Sound::none},
      {"stopped", true, true, "hang\n",
       [this](const std::string&) {
         // Runs from after_start, after the click, so the stop reaches a child that hangs.
         form->InteruptBtn->click();
         tick_times(3);
       },
       {}, "Meshing failed.", Sound::fail},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open();
    const std::string a = mesh_project("a");
    if (c.with_mesh) write_one_group_mesh(component(a, ".mesh"));
    queue(a, kJobIcem);
    RunnerFixture::write(fixture->icem + "/bin/tetra.fdneut", one_tetra_fidap());
    icem_plays(c.scenario);
    if (!c.batch_program) std::filesystem::remove(fixture->icem + "/bin/med_batch");
    form->ExecuteBtn->click();
    // Right after the click, running is true only for the cases that expect a result line.
    EXPECT_EQ(form->running, c.result != nullptr);
    if (c.after_start) c.after_start(a);
    if (form->running) run_queue();

    // with_folder puts the real bin folder where "<icem>" stands in the expected messages.
    EXPECT_EQ(dialogs.texts(), with_folder(c.messages, "<icem>", fixture->icem + "/bin"));
    EXPECT_FALSE(form->running);
    EXPECT_FALSE(form->SyncTimer->isActive());
    // In every case the entry stays at the head, the counter stays 0 and the timer is stopped.
    EXPECT_EQ(form->queue_count, 1);
    EXPECT_EQ(form->project_counter, 0);
    const auto lines = log_lines();
    ASSERT_EQ(lines.size(), c.result ? 2u : 0u);
    if (c.result) {
      EXPECT_TRUE(is_result_line(lines[1], 1, c.result)) << lines[1];
      // Whenever the run started, replay.med is gone from the work folder by the end.
      EXPECT_FALSE(exists(fixture->work + "/replay.med"));
    }
    EXPECT_EQ(played, c.sound == Sound::none ? std::vector<std::string>{}
                                             : std::vector<std::string>{c.sound == Sound::fail ? fail_sound()
                                                                                                : complete_sound()});
    TearDown();
    form.reset();
    played.clear();
    // Dialogs are cleared too, since several cases raise them.
    dialogs.calls.clear();
  }
}

// Playing a missing file, and a file that holds no sound, must both simply return; the test passes
// when neither call throws nor aborts.
TEST(OutcomeSound, NoFileOrNoDevicePlaysNothing) {
  qv::test::qt_application();
  qv::test::TempFolder dir;
  dir.write("wavfail.w", "not a sound");
  QtSoundPlayer player;
  player.play(dir.file("missing.w"));
  player.play(dir.file("wavfail.w"));
  QCoreApplication::processEvents();
  SUCCEED();
}

}  // namespace
}  // namespace jobdeck::test
