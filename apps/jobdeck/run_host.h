// What the run cycle needs from the program around it: the starts of the
// step children and the step files (the form's operations, by their names),
// and the form's outputs (messages, log and state lines, progress, timer,
// sounds). The main form is the one host; tests may bring their own.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace jobdeck {

class RunHost {
 public:
  virtual ~RunHost() = default;

  // Starts of the head entry's child: true when it runs (child_process set,
  // its start line and state line shown), false after their own message.
  virtual bool run_own_mesher() = 0;
  virtual bool run_icem_mesher() = 0;
  virtual bool run_solver(bool rerun) = 0;

  // The step files of the head entry: solver input (an override above 0
  // replaces the iteration limit) and the ICEM route's files. True when done.
  virtual bool write_solver_binary_input(int32_t rerun_override) = 0;
  virtual bool convert_solver_input() = 0;
  virtual bool write_icem_replay_script() = 0;
  virtual bool write_stl_surfaces() = 0;
  virtual bool import_fidap_mesh() = 0;
  virtual void delete_icem_work_files() = 0;

  // Shows the translation of the Japanese `key` in a message box; with
  // `detail` (already in the form's language) on the lines below it.
  virtual void show_message(std::string_view key) = 0;
  virtual void show_message(std::string_view key, const std::string& detail) = 0;
  // Shows `text`, already in the form's language, in a message box.
  virtual void show_text(const std::string& text) = 0;
  // Appends a finished line (already translated) to the result log.
  virtual void append_log(const std::string& line) = 0;
  // Shows the translation of `key` as the state line, in black.
  virtual void show_state(std::string_view key) = 0;
  // Sets the progress bar (0-100) and repaints it at once.
  virtual void show_progress(int percent) = 0;
  // Turns the poll timer on or off.
  virtual void set_timer(bool on) = 0;
  // Plays a sound file without waiting for it; no sound device plays nothing.
  virtual void play_sound(const std::string& path) = 0;
  // Refreshes the controls from the runner's state.
  virtual void update_controls() = 0;
  // The local time that the result lines show.
  virtual std::tm local_time() = 0;
};

}  // namespace jobdeck
