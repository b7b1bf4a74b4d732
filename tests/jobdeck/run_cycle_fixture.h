// The batch runner's form driven through whole queues, offscreen, against
// the outside-program stand-ins: projects to queue, scenarios for the
// children, result files the solver leaves, and a tick that the test calls
// itself instead of waiting for the 5-second timer.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/programs/outside_programs.h"
#include "jobdeck/main_form.h"
#include "project/exe_fixture.h"
#include "project/model/prop_file.h"
#include "project/model/prop_materials.h"
#include "project/set_file.h"
#include "project/sys_file.h"
#include "runner_fixture.h"
#include "support/fixture_builder.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

namespace jobdeck::test {

using qv::standin::write_scenario;
using qv::test::read_bytes;

// Records the sounds played instead of playing them.
class RecordingPlayer : public SoundPlayer {
 public:
  explicit RecordingPlayer(std::vector<std::string>& played) : played_(played) {}
  void play(const std::string& path) override { played_.push_back(path); }

 private:
  std::vector<std::string>& played_;
};

// A scenario text that writes `bytes` exactly (every byte escaped).
inline std::string escaped(const std::string& bytes) {
  std::string out;
  char hex[5];
  for (unsigned char c : bytes) {
    std::snprintf(hex, sizeof hex, "\\x%02X", c);
    out += hex;
  }
  return out;
}

// Result files with one complete, empty step, and with none.
inline std::string bdsp_with_step(bool step = true) {
  qv::test::FixtureBuilder b;
  b.magic("BDS8.0").i32s(0, 5);
  if (step) b.i32s({1, 1}).i32s(0, 5);
  return b.str();
}
inline std::string bstr_with_step(bool step = true) {
  qv::test::FixtureBuilder b;
  b.magic("BST8.0").i32s(0, 9);
  if (step) b.i32s({1, 1}).i32s(0, 4);
  return b.str();
}

// A restart file head of `magic`.
inline std::string restart_file(const char* magic) {
  qv::test::FixtureBuilder b;
  return b.i32(0).magic(magic).str();
}

inline bool exists(const std::string& path) { return std::filesystem::exists(path); }

// `messages` with the first `mark` in each replaced by `folder`.
inline std::vector<std::string> with_folder(std::vector<std::string> messages, std::string_view mark,
                                            const std::string& folder) {
  for (std::string& m : messages)
    if (const auto at = m.find(mark); at != std::string::npos) m.replace(at, mark.size(), folder);
  return messages;
}

inline bool process_gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

class RunCycleTest : public ::testing::Test {
 protected:
  TMainForm& open(const std::string& language = "C") {
    fixture = std::make_unique<RunnerFixture>(language);
    return open_program(fixture->program_folder);
  }

  // The form of the program in `program_folder`, shown.
  TMainForm& open_program(const std::string& program_folder) {
    qv::test::qt_application();
    form = std::make_unique<TMainForm>(program_folder, &dialogs);
    form->set_sound_player(std::make_unique<RecordingPlayer>(played));
    form->show();
    QCoreApplication::processEvents();
    return *form;
  }

  void TearDown() override {
    if (!form) return;
    if (form->child_process) form->child_process->stop();
    form->running = false;
    form->close();
  }

  // Appends a project with its job type to the queue.
  void queue(const std::string& sys_path, std::string_view type) {
    form->queue_paths.push_back(sys_path);
    form->queue_types.emplace_back(type);
    form->queue_entries.push_back(std::make_unique<qv::CQvfilesData>());
    ++form->queue_count;
    form->update_controls();
  }

  std::string mesh_project(const std::string& name) {
    return fixture->project(fixture->root + "/projects ü", name, kMeshStatus);
  }

  // A complete analysis project (model, properties, loads) in a folder of
  // its own, with the analysis status pattern. Its density floor is on and
  // raises one of its two solids, so that each solver input written for it
  // rewrites its settings, as a user's project's does.
  std::string analysis_project(int32_t keep_restart = 0) {
    const qv::test::TempFolder& folder = *folders.emplace_back(std::make_unique<qv::test::TempFolder>());
    qv::SetData set = qv::test::mini_settings(1);
    set.density_floor_on = 1;
    set.density_floor_ratio = 0.001;
    set.keep_restart = keep_restart;
    set.ready_flag = 1;
    const qv::test::MiniModel model;
    const std::string path = qv::test::write_mini_project(folder, model, set);
    qv::PropData prop = qv::test::make_prop(model.prop_shape());
    prop.solid_density[0] = 2e-6f;  // material 1
    prop.solid_density[1] = 1e-9f;  // material 3: below the floor
    qv::PropMaterialData materials;
    qv::init_prop_materials(materials);
    materials.density_law_on[1] = materials.density_law_on[3] = 1;
    for (int32_t& mode : materials.shell_mode) mode = 3;
    EXPECT_EQ(qv::write_prop_file(folder.file("mini.prop"), prop, materials), 1);
    qv::free_prop_data(prop);
    qv::free_prop_materials(materials);
    qv::SysData sys = qv::new_project_sys_data();
    for (int i = 0; i < 13; ++i) sys.status[i] = kAnalysisStatus[i];
    EXPECT_EQ(qv::write_sys_file(path, sys), 1);
    return path;
  }

  static std::string component(const std::string& sys_path, const char* ext) {
    return sys_path.substr(0, sys_path.size() - 4) + ext;
  }

  static qv::SysData status_of(const std::string& sys_path) {
    qv::SysData sys{};
    EXPECT_EQ(qv::read_sys_file(sys_path, sys), 1);
    return sys;
  }

  static int32_t partial_flag(const std::string& sys_path) {
    qv::SetData set{};
    EXPECT_EQ(qv::read_set_file(component(sys_path, ".set"), set), 1);
    return set.partial_result;
  }

  // The converter picks the second-generation solver; the solver plays
  // `scenario`.
  void solver_plays(const std::string& scenario) {
    write_scenario(fixture->program_folder, qv::kConverterProgram,
                   "copy EXEC.BINP $dir/seen.binp\nwrite EXEC.INP TITLE QVv2.0\\n\n");
    write_scenario(fixture->program_folder, qv::kSolver2Program, scenario);
  }

  // Solver lines that leave both result files (one step each) and a log.
  static std::string solver_results() {
    return "write EXEC.Bdsp " + escaped(bdsp_with_step()) + "\nwrite EXEC.Bstr " + escaped(bstr_with_step()) +
           "\nwrite EXEC.LOG solver log\n";
  }

  // Waits until the running child has exited (without reading its output).
  void wait_for_child_exit() {
    for (int i = 0; i < 1000 && form->child_process && form->child_process->running(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  static void wait_for_file(const std::string& path) {
    for (int i = 0; i < 1000 && !exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  // Ticks until the queue stops running (the child waited for first each
  // time); the number of ticks it took.
  int run_queue(int max_ticks = 200) {
    int ticks = 0;
    while (form->running && ticks < max_ticks) {
      wait_for_child_exit();
      form->SyncTimerTimer();
      ++ticks;
    }
    EXPECT_FALSE(form->running) << "still running after " << ticks << " ticks";
    return ticks;
  }

  std::vector<std::string> log_lines() const {
    std::vector<std::string> lines;
    for (const QString& line : form->LogStr->toPlainText().split('\n', Qt::SkipEmptyParts))
      lines.push_back(line.toStdString());
    return lines;
  }

  // The result line "NO.<n> (yyyy/mm/dd hh:nn:ss) <text>" with any time.
  static bool is_result_line(const std::string& line, int number, const std::string& text) {
    const std::string head = "NO." + std::to_string(number) + " (";
    const std::string shape = "dddd/dd/dd dd:dd:dd) ";
    if (line.size() != head.size() + shape.size() + text.size() || line.rfind(head, 0) != 0) return false;
    for (std::size_t i = 0; i < shape.size(); ++i) {
      const char c = line[head.size() + i];
      if (shape[i] == 'd' ? (c < '0' || c > '9') : c != shape[i]) return false;
    }
    return line.compare(head.size() + shape.size(), std::string::npos, text) == 0;
  }

  std::string state_line() const { return form->CurrLogStr->text().toStdString(); }
  std::string complete_sound() const { return form->complete_sound_path; }
  std::string fail_sound() const { return form->fail_sound_path; }

  qv::test::ScriptedDialogs dialogs;
  std::unique_ptr<RunnerFixture> fixture;
  std::unique_ptr<TMainForm> form;
  std::vector<std::string> played;
  std::vector<std::unique_ptr<qv::test::TempFolder>> folders;
};

}  // namespace jobdeck::test
