// The run cycle without its form: a host whose solver is the outside-program
// stand-in, started as the form starts it, whose step files are taken as
// written (the solver's scenario needs none), and which records what the
// form would show. With it a test drives analyses headless, in a process of
// its own too, and starts the run cycle anew over the same work folder as a
// new program would.
#pragma once

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "jobdeck/child_starts.h"
#include "jobdeck/run_cycle.h"
#include "jobdeck/run_host.h"
#include "platform/system.h"
#include "support/scripted_dialogs.h"

namespace jobdeck::test {

class HeadlessHost : public RunHost {
 public:
  explicit HeadlessHost(RunnerState& state) : state_(state) {}

  bool run_own_mesher() override { return false; }
  bool run_icem_mesher() override { return false; }
  bool run_solver(bool rerun) override {
    state_.child_process = start_child(solver_launch(state_, rerun), Notifier{dialogs, state_.localize});
    if (state_.child_process) log.push_back(child_started_line(state_.project_counter + 1, state_.queue_paths[0]));
    return state_.child_process != nullptr;
  }
  bool write_solver_binary_input(int32_t) override { return true; }
  bool convert_solver_input() override { return true; }
  bool write_icem_replay_script() override { return false; }
  bool write_stl_surfaces() override { return false; }
  bool import_fidap_mesh() override { return false; }
  void delete_icem_work_files() override {}

  void show_message(std::string_view key) override { texts.push_back(state_.localize.Translate(key)); }
  void show_message(std::string_view key, const std::string& detail) override {
    texts.push_back(state_.localize.Translate(key) + "\n" + detail);
  }
  void show_text(const std::string& text) override { texts.push_back(text); }
  void append_log(const std::string& line) override { log.push_back(line); }
  void show_state(std::string_view) override {}
  void show_progress(int) override {}
  void set_timer(bool on) override { timer_on = on; }
  void play_sound(const std::string& path) override { sounds.push_back(path); }
  void update_controls() override {}
  std::tm local_time() override { return qv::local_time_now(); }

  // Queues the analysis of `sys_path`.
  void queue_analysis(const std::string& sys_path) {
    state_.queue_paths.push_back(sys_path);
    state_.queue_types.emplace_back(kJobAnalysis);
    state_.queue_entries.push_back(std::make_unique<qv::CQvfilesData>());
    ++state_.queue_count;
  }

  // Starts the queue and waits for the solver's exit; the next tick ends
  // the step. False when the queue did not start.
  bool start_and_wait_for_solver() {
    if (!start_project(state_, *this, false, 0)) return false;
    for (int i = 0; i < 2000 && state_.child_process && state_.child_process->running(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return true;
  }

  // What the form would have shown: message boxes, result log lines and
  // sounds, in order.
  std::vector<std::string> texts, log, sounds;
  bool timer_on = false;
  qv::test::ScriptedDialogs dialogs;

 private:
  RunnerState& state_;
};

}  // namespace jobdeck::test
