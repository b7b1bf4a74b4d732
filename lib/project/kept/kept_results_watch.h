// What the programs that receive results do with them, in words for the
// user. Results handed over are made into a kept set at once (custody,
// kept_results.h) and put into their project from there (kept_placing.h):
// at once, or by a later look, the newest set of a project first. The
// projects that have sets are watched, in a list that the program's next
// run reads too (kept_watch_list.h). A look lists the project's folder
// once and never waits for another program. A set that cannot be placed is
// told once a program run. A set left to the user (the project holds newer
// results, is another model than the one the results were computed from,
// or cannot be told to be that model) is told once by whichever program
// finds it first, and never again by either: the set keeps a mark of it
// (kKeptToldName) that goes with the set. It is still tried whenever the
// project or the set changed, and goes in once it can.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "project/kept/kept_messages.h"
#include "project/kept/kept_placing.h"
#include "project/kept/kept_results.h"

namespace qv {

class Localize;

// What became of results handed over.
struct HandoverOutcome {
  enum class End {
    placed,    // in the project with their status
    kept,      // in a kept set beside the project (`folder`)
    not_kept,  // no set could be made
  };
  End end = End::placed;
  // kept: the kept folder; not_kept: the folder the results were left in as
  // they are, "" when they stay where they came from.
  std::string folder;
  // kept, not_kept: the message, in the language of the localize given.
  std::string text;
  // kept: the set will be tried again (not left to the user).
  bool placed_later = false;
};

// What a look came to for one kept set.
struct KeptNotice {
  enum class Kind {
    placed,      // in the project with its status
    left,        // left to the user: newer results, another model, or one not known
    not_placed,  // the system refused a step: tried again later
    cut_short,   // a download cut short: what came left to the user
  };
  Kind kind = Kind::placed;
  std::string project;  // the ".sys" path
  std::string folder;   // the kept folder
  bool mark_solved = false;
  // The message, in the form's language: the head text and the project
  // (placed), or the folder with why.
  std::string text;
};

class KeptResultsWatch {
 public:
  // Watches the projects of the list file `list_path` and keeps the file up
  // to date; with "" the list lives in memory only.
  explicit KeptResultsWatch(std::string list_path = "");

  // The project `sys_path` has, or is about to have, kept sets: looks try
  // them. It is on the list file before this returns, where the file can be
  // written.
  void watch(const std::string& sys_path);
  bool watches(const std::string& sys_path) const { return projects_.count(sys_path) != 0; }

  // Makes the set that `set` holds (KeptSetWriter::commit, `model` the
  // model the results were computed from, when known) and puts it into the
  // project `sys_path`, waiting for another program's write as `wait` says.
  // Kept: the message says where and why (another program, the file or
  // folder the system refused with its reason, `changed_text` when the
  // project is another model, or that it cannot be told to be that model)
  // and when they go in: as soon as the project is free when another
  // program holds it, else at the next look; a set left to the user is
  // marked as told. Not kept: why, and with `reveal` the folder the results
  // were left in. The project must be watched before `set` is made.
  HandoverOutcome hand_over(const std::string& sys_path, KeptSetWriter& set, const std::optional<ModelStamp>& model,
                            const AfterPlacing& after, const GroupWait& wait, std::string_view changed_text,
                            bool reveal, const Localize& localize);

  // One look at the project `sys_path`: its kept sets placed, the newest
  // first (once one is in place the older ones are left as older); another
  // program writing the project, or a set that fails, stops the walk until
  // the next look. Sets that makers which died left unmade are seen to
  // first (find_kept_results). The project is watched while sets of it
  // remain. The notices: every set placed, every download cut short, every
  // set left or failing not told before.
  std::vector<KeptNotice> place(const std::string& sys_path, const Localize& localize);

  // place() for every watched project.
  std::vector<KeptNotice> place_watched(const Localize& localize);

 private:
  // A set left, and what it and its project's files were then.
  struct Left {
    std::optional<FileIdentity> record;
    HeldResults held;
    ModelIdentities model;
    bool operator==(const Left&) const = default;
  };

  void save() const;
  // Notes that the set in `folder` was left with the project as it is now.
  // True when that is to be told: this program has not told it, and no
  // program has, as far as the set's mark says.
  bool note_left(const std::string& sys_path, const std::string& folder, const FolderNames* listing = nullptr);

  std::string list_path_;
  std::set<std::string> projects_;
  std::set<std::string> told_;  // folders whose failure was said
  std::map<std::string, Left> left_;
};

}  // namespace qv
