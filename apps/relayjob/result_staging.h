// The local side of a result fetch: where the received files go and what
// becomes of them. Before the server is asked for anything, the project's
// file group is settled, the project is watched for kept results
// (kept_results_watch.h), and a kept set of received results is begun
// beside it with a file for each result the job brings, so a fetch that
// could not keep its results never takes them from the server. The files
// are received straight into the set, each byte written as it comes, and
// the size of each is noted in the set as its message begins: from the
// moment the last byte is on the disk the set is known to be whole, and a
// start after a kill makes it. Once every file has arrived, each one whose
// format has a mark must begin with one of its kind's magics (the result
// readers' own check; a stray server message read as a result never
// passes); then the set is made, in custody before anything waits or can
// fail for another reason, and put into the project from there with the
// status the job gives it, as long as the project is still the model the
// job was submitted with. Results that cannot go in now stay kept and go
// in at a later look; bytes that reached the disk are never removed
// because a later step failed, the server having forgotten the job: a
// download that broke off leaves what came to the user.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_group.h"
#include "project/kept/kept_results_watch.h"
#include "relayjob/wire_view.h"

namespace qv::relayjob {

// A result file of a download.
struct ResultFile {
  std::string_view extension;
  int32_t min_kind;                 // the file comes when the result kind is at least this
  std::string_view receive_failed;  // the text shown when its receive fails
};

// How results received whole ended.
enum class StagingEnd {
  placed,    // in the project with their status
  kept,      // in a kept set beside the project, to go in later or left to the user
  not_kept,  // no set could be made: left as they are in a folder of their own
  unmarked,  // a file lacks its format's mark: it is no result of that kind
};

class ResultStaging {
 public:
  // Settles the file group of `project_path` (the project's ".sys" path),
  // watches the project on `watch` and begins a set with a file for each
  // result that a job of result kind `kind` brings; another program's write
  // of the project is waited for as `wait` says, here and in finish().
  // ready() tells whether that worked. `model` is the model the job was
  // submitted with (nullopt: unknown, the results are then kept, never
  // placed), `after` the status the results give the project.
  ResultStaging(const WireView& view, KeptResultsWatch& watch, const std::string& project_path, int32_t kind,
                std::optional<ModelStamp> model, const GroupWait& wait = {}, const AfterPlacing& after = {});

  // Every result file is begun and open for writing. When not, problem()
  // is the text to show, ending with the note that the results stay on the
  // server.
  bool ready() const { return ready_; }
  // The text of the last failure.
  const std::string& problem() const { return problem_; }

  // The result files, in the order the server sends them.
  std::size_t count() const { return staged_.size(); }
  const ResultFile& file(std::size_t index) const { return *staged_[index].file; }

  // Notes that result `index` holds `size` bytes, as its message's length
  // prefix says, before its first byte is written. A note the disk does not
  // take leaves what came to the user rather than made a set, should the
  // client be killed; the fetch goes on.
  void expect(std::size_t index, int64_t size);

  // Appends received bytes to result `index`, straight to the disk. False
  // when the write fails: what came so far is then left as it is in a
  // folder of its own, and problem() names the file and the folder.
  bool append(std::size_t index, const char* bytes, std::size_t size);

  // The download broke off before its last byte: what came is left to the
  // user in a folder of its own. The lines that say where, to follow the
  // reason; "" when nothing came.
  std::string leave_what_came();

  // The replies fell out of step with the requests: what came is no
  // results, and goes.
  void drop();

  // Once the last byte came: closes the files, checks their marks, makes
  // the set and puts it into the project. Any end but `placed` sets
  // problem(); a file without its mark drops the set, every other end
  // leaves every byte that came where folder() says.
  StagingEnd finish();

  // What finish() came to; nullopt before it ran.
  const std::optional<StagingEnd>& end() const { return end_; }

  // The folder the results are in beside the project: the kept set's, or
  // the one they were left in; empty when placed or dropped.
  const std::string& folder() const { return folder_; }

 private:
  struct Staged {
    const ResultFile* file;
    std::string path;  // in the set's folder
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream{nullptr, std::fclose};
  };

  // Sets problem() for a file or folder that could not be prepared.
  void fail_to_prepare(std::string_view key, const std::string& where);

  // Closes every file still open, each keeping what the disk took; the
  // first that failed, with its reason in last_error.
  const Staged* close_files();

  // Notes what finish() came to.
  StagingEnd ended_as(StagingEnd end) {
    end_ = end;
    return end;
  }

  // After `failed` could not be written: what came is left to the user, and
  // problem() names the file and the folder.
  void leave_received(const Staged& failed);

  // The lines that say where what came was left, after a line of why;
  // "" when nothing was left.
  std::string left_in_text() const;

  const WireView& view_;
  KeptResultsWatch& watch_;
  std::string project_path_;
  std::optional<ModelStamp> model_;
  GroupWait wait_;
  AfterPlacing after_;
  // Declared before the files, so that they are closed before an unmade
  // set goes with what was put into it.
  std::optional<KeptSetWriter> set_;
  std::vector<Staged> staged_;
  bool ready_ = false;
  std::optional<StagingEnd> end_;
  std::string problem_;
  std::string folder_;
};

}  // namespace qv::relayjob
