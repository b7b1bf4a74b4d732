// Any bytes as the file of the models submitted, as a damaged disk or a
// hand-made file may leave it in the work folder: it is refused whole, and
// the client starts with no stamp, or read into stamps that each name an
// absolute path and write back to the very same bytes; noting, taking and
// withdrawing stamps over it keeps the file readable.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz_folder_files.h"
#include "relayjob/submission_stamps.h"

namespace {

// Ends the run when `condition` does not hold: a finding.
void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const qv::fuzz::ScratchFolder scratch("qv_fuzz_stamps");
  const std::string path = (scratch.folder() / qv::relayjob::kSubmissionStampsName).string();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::ofstream(path, std::ios::binary) << bytes;

  const auto read = qv::relayjob::read_submission_stamps(path);
  qv::relayjob::SubmissionStamps stamps(path);
  if (!read) {
    require(stamps.stamps().empty());
    return 0;
  }
  require(stamps.stamps() == *read);
  for (const qv::relayjob::SubmissionStamp& stamp : *read) require(!stamp.project.empty() && stamp.project[0] == '/');
  const std::string again = path + ".again";
  require(qv::relayjob::write_submission_stamps(again, *read));
  require(qv::fuzz::read_bytes(again) == bytes);

  if (read->empty()) return 0;
  const std::string project = read->front().project;
  require(stamps.oldest(project) == read->front().model);
  stamps.take_oldest(project);
  stamps.note(project, read->back().model);
  stamps.withdraw_newest(read->back().project);
  require(qv::relayjob::read_submission_stamps(path) == stamps.stamps());
  require(scratch.outside_untouched());
  return 0;
}
