// What the programs that receive results do with those they cannot put into
// their project (project/kept/kept_results.h), in words for the user: they
// keep them with a message that says where and why, and put them in place
// later, the newest set of a project first, bringing the project's status up
// to date as the placing in its own time would have. A set that cannot be
// placed is said once a program run, not at every try.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "project/kept/kept_messages.h"
#include "project/kept/kept_results.h"

namespace qv {

class Localize;

// Why results could not be put in place: another program was writing the
// project all the time the write waited, or the system refused a step on
// `where` (its error number, 0 for none).
struct PlacingFailure {
  bool another_program = false;
  std::string where;
  int error_number = 0;
};

// What became of results that could not be put in place.
struct KeepOutcome {
  std::optional<std::string> folder;  // where they were kept
  std::string text;                   // the message, in `localize`'s language
};

// Keeps `results` as keep_results does, at the local time. The text: that
// they were kept, the folder, why they could not be put in place and that
// they will be; or, when they could not be kept either, that, why not, and
// the keep's own reason (on the project's folder).
KeepOutcome keep_handed_over_results(const std::string& sys_path, const std::vector<ResultToKeep>& results,
                                     const HeldResults& held, const AfterPlacing& after, const PlacingFailure& why,
                                     const Localize& localize);

// What a placing came to for one kept set.
struct KeptNotice {
  enum class Kind {
    placed,      // in the project; its status brought up to date
    left,        // the project holds newer results: the set stays where it is
    not_placed,  // the system refused a step: tried again later
  };
  Kind kind = Kind::placed;
  std::string project;  // the ".sys" path
  std::string folder;   // the kept folder
  bool mark_solved = false;
  // placed: the project's header and settings were brought up to date.
  bool status_updated = true;
  // The message, in the form's language: the head text and the project
  // (placed) or the folder with the system's reason (not placed).
  std::string text;
};

class KeptResultsWatch {
 public:
  // The project `sys_path` has kept sets: place_watched() tries them.
  void watch(const std::string& sys_path);
  bool watches(const std::string& sys_path) const { return projects_.count(sys_path) != 0; }

  // Places the kept sets found beside the project `sys_path`, the newest
  // first: once one is in place the older ones are left as older. Another
  // program writing the project, or a set that fails, stops the walk until
  // the next try. The project is watched while sets of it remain. The
  // notices: every set placed, and every set left or failing that was not
  // told of before.
  std::vector<KeptNotice> place(const std::string& sys_path, const Localize& localize);

  // place() for every watched project.
  std::vector<KeptNotice> place_watched(const Localize& localize);

 private:
  std::set<std::string> projects_;
  std::set<std::string> told_;  // folders whose leaving or failure was said
};

}  // namespace qv
