// What the connection shows on the client's main form. The form implements
// this over its widgets (message box, server lists, state label, progress
// bar); tests implement it over plain containers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {
class Localize;
}

namespace qv::relayjob {

// The server's schedule as the schedule list shows it: two lines an entry
// (the entry line at an even index, the path line after it).
struct ScheduleLines {
  std::vector<std::string> lines;
  // The reply was read to its end: `has_entries` decides the stop-all button
  // and the selection may be restored (schedule_selection_after).
  bool read_whole = false;
  bool has_entries = false;
};

class WireView {
 public:
  virtual ~WireView() = default;

  // The form's language and its message table.
  virtual const Localize& localize() const = 0;
  // The translation of a Japanese message key in the form's language.
  std::string translate(std::string_view key) const;
  // The system's reason for error `error_number` in the form's language
  // ("" for 0).
  std::string system_reason(int error_number) const;
  // Shows a notice in a plain message box.
  virtual void show_message(const std::string& text) = 0;
  // Replaces the schedule list.
  virtual void show_schedule(const ScheduleLines& schedule) = 0;
  // Replaces the finished-jobs memo with `lines` (three lines an entry).
  virtual void show_finished(const std::vector<std::string>& lines) = 0;
  // Sets the running job's state label and, when given, its progress bar.
  virtual void show_progress(const std::string& state, std::optional<int32_t> percent) = 0;
};

// The schedule line to select after a re-read: the old selection when the
// list had more than one line, something was selected and the line count is
// unchanged; else -1 (nothing selected, the stop-selected button disabled).
int32_t schedule_selection_after(int32_t old_count, int32_t old_index, int32_t new_count);

}  // namespace qv::relayjob
