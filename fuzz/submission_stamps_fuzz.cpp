// Any bytes as the file of the models submitted, as a damaged disk or a
// hand-made file may leave it in the work folder: it is refused whole, and
// the client starts with no note, or read into notes that each name an
// absolute path, no two paired with one job, and write back to the same
// bytes (to the same notes, for a file of the earlier layout); pairing the
// notes with lists that show their jobs and others, stopping, ending and
// noting keeps the file readable and equal to what the client holds.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "fuzz_folder_files.h"
#include "relayjob/submission_stamps.h"

namespace {

using qv::relayjob::ListedJob;
using qv::relayjob::SubmissionStamp;
using qv::relayjob::SubmissionStamps;

// Ends the run when `condition` does not hold: a finding.
void require(bool condition) {
  if (!condition) std::abort();
}

// The file holds what `stamps` holds.
void require_saved(const std::string& path, const SubmissionStamps& stamps) {
  require(qv::relayjob::read_submission_stamps(path) == stamps.stamps());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const qv::fuzz::ScratchFolder scratch("qv_fuzz_stamps");
  const std::string path = (scratch.folder() / qv::relayjob::kSubmissionStampsName).string();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::ofstream(path, std::ios::binary) << bytes;

  const auto read = qv::relayjob::read_submission_stamps(path);
  SubmissionStamps stamps(path);
  if (!read) {
    require(stamps.stamps().empty());
    return 0;
  }
  require(stamps.stamps() == *read);
  std::set<int32_t> jobs;
  for (const SubmissionStamp& stamp : *read) {
    require(!stamp.project.empty() && stamp.project[0] == '/');
    require(!stamp.job || (jobs.insert(*stamp.job).second && (!stamp.newer_than || *stamp.job > *stamp.newer_than)));
  }
  const std::string again = path + ".again";
  require(qv::relayjob::write_submission_stamps(again, *read));
  if (bytes.compare(0, 8, "QVSTAMP2") == 0)
    require(qv::fuzz::read_bytes(again) == bytes);
  else
    require(qv::relayjob::read_submission_stamps(again) == read);

  if (read->empty()) return 0;
  // Lists that show the paired jobs, and for each unpaired note an id past
  // every other under its path: some pair, some go.
  std::vector<ListedJob> listed;
  int32_t next = 1;
  for (const SubmissionStamp& stamp : *read) {
    if (stamp.job) listed.push_back({*stamp.job, stamp.project});
    next = std::max({next, stamp.job.value_or(0), stamp.newer_than.value_or(0)});
  }
  for (const SubmissionStamp& stamp : *read)
    if (!stamp.job && next < INT32_MAX) listed.push_back({++next, stamp.project});
  stamps.pair(listed);
  require_saved(path, stamps);
  for (const SubmissionStamp& stamp : stamps.stamps())
    require(stamp.job && stamps.model_of({*stamp.job, stamp.project}));

  const SubmissionStamp first = read->front();
  stamps.note(first.project, first.model);
  stamps.withdraw_newest(first.project);
  if (first.job) stamps.end(*first.job);
  stamps.end_all_but(jobs);
  require_saved(path, stamps);
  require(scratch.outside_untouched());
  return 0;
}
