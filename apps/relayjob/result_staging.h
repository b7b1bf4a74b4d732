// The local side of a result fetch: where the received files go and how they
// are put in place. Before the server is asked for anything, the project's
// file group is settled and a staged file is opened beside the project for
// each result file the job brings, so a fetch that could not keep its
// results never takes them from the server. Once every file has arrived,
// each one whose format has a mark must begin with one of its kind's magics
// (the result readers' own check; a stray server message read as a result
// never passes), and then all of them replace the old results as one group,
// every other spelling of a result going with the old one. Another
// program's write of the project, met at either step, is waited for. Results
// that arrived whole but cannot be put in place are never thrown away, the
// server having forgotten the job: they are kept beside the project
// (project/kept/kept_results.h) and put in place later.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "project/kept/kept_results.h"
#include "platform/files/file_group.h"
#include "relayjob/wire_view.h"

namespace qv::relayjob {

// A result file of a download.
struct ResultFile {
  std::string_view extension;
  int32_t min_kind;                 // the file comes when the result kind is at least this
  std::string_view receive_failed;  // the text shown when its receive fails
  // The probe of its format's mark: 1 when the file begins with one of its
  // kind's magics. Null for a format without a mark.
  int (*probe_mark)(const std::string& path, int32_t& version);
};

// How the received results ended.
enum class StagingEnd {
  placed,       // they replaced the old results
  kept,         // they could not be put in place and were kept beside the project
  unmarked,     // a file lacks its format's mark: it is no result of that kind
  not_written,  // a file could not be written, or put in place nor kept
};

class ResultStaging {
 public:
  // Settles the file group of `project_path` (the project's ".sys" path),
  // notes the results it holds, and stages a file for each result that a
  // job of result kind `kind` brings; another program's write of the
  // project is waited for as `wait` says, here and in finish(). ready()
  // tells whether that worked. `after` is what a placing of kept results
  // does once they are in place.
  ResultStaging(const WireView& view, const std::string& project_path, int32_t kind, const GroupWait& wait = {},
                const AfterPlacing& after = {});

  // Every result file is staged and open for writing. When not, problem()
  // is the text to show, ending with the note that the results stay on the
  // server.
  bool ready() const { return ready_; }
  // The text of the last failure.
  const std::string& problem() const { return problem_; }

  // The result files, in the order the server sends them.
  std::size_t count() const { return staged_.size(); }
  const ResultFile& file(std::size_t index) const { return *staged_[index].file; }

  // Appends received bytes to result `index`; false (problem() set) when the
  // write fails.
  bool append(std::size_t index, const char* bytes, std::size_t size);

  // Closes the staged files, checks their marks and puts them in place as
  // one group. Any end but `placed` sets problem() and leaves every old
  // result as it was. When the group cannot be put in place (another
  // program writing the project all the time the commit waited, or a step
  // the system refused), the results are kept: problem() says where and
  // why, and kept_folder() is the folder.
  StagingEnd finish();

  // The folder the results were kept in; empty unless finish() kept them.
  const std::string& kept_folder() const { return kept_folder_; }

 private:
  struct Staged {
    const ResultFile* file;
    std::string target;  // the result's name beside the project
    std::string path;    // where it is staged
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream{nullptr, std::fclose};
  };

  // Sets problem() for a file or folder that could not be prepared.
  void fail_to_prepare(std::string_view key, const std::string& where);

  // Keeps the results from their staged files after the commit failed at
  // result `failed`.
  StagingEnd keep(int failed);

  const WireView& view_;
  std::string project_path_;
  AfterPlacing after_;
  HeldResults held_;
  std::string kept_folder_;
  // Made only once the group is settled; the staged files (closed first,
  // being declared after it) are removed with it unless committed.
  std::optional<FileGroup> group_;
  std::vector<Staged> staged_;
  bool ready_ = false;
  std::string problem_;
};

}  // namespace qv::relayjob
