/*
 * Keeps the submission notes in memory and in one file. read_submission_stamps parses either
 * layout and refuses the whole file on any inconsistency, while write_submission_stamps always
 * writes the current layout through write_durable_binary_file. Each SubmissionStamps method that
 * changes the notes saves them at once, and with an empty path nothing is saved. pair() is where
 * notes get their ids: it drops paired notes whose job no longer shows under their path, gives
 * each project's unpaired notes its unclaimed listed ids where they match one to one, and drops
 * any note still unpaired. begin_connection() clears highest_listed_, pair() raises it, and note()
 * records it as the new note's newer_than.
 */
#include "relayjob/submission_stamps.h"

#include <algorithm>
#include <map>

#include "platform/files/binary_io.h"
#include "platform/files/files.h"
#include "project/kept/project_path_field.h"

namespace qv::relayjob {
namespace {

// kMagicBytes leaves out the literal's terminating NUL, so only the eight letters are written and
// compared.
constexpr char kMagic[] = "QVSTAMP2";
constexpr char kMagicWithoutJobs[] = "QVSTAMP1";
constexpr std::size_t kMagicBytes = 8;
// The fewest bytes a note takes beyond its model: a path of one byte, and
// the two ids in the current layout.
constexpr int64_t kLeastPathBytes = 4 + 1;
// Each optional id is two int32s (8 bytes), so a note of the current layout carries 16 bytes of
// ids; a QVSTAMP1 note carries none.
constexpr int64_t kIdsBytes = 2 * 8;

// An id or its absence: an int32 presence flag (0 or 1), then the int32 id
// (0 when absent).
void write_optional_id(BinaryWriter& out, const std::optional<int32_t>& id) {
  out.i32(id ? 1 : 0);
  out.i32(id.value_or(0));
}

// Both int32s are always read. Only flag 1 with any value, or flag 0 with value 0, is accepted:
// flag 0 with value 7 returns false and refuses the file. When absent, `id` keeps whatever it
// held.
bool read_optional_id(BinaryReader& in, std::optional<int32_t>& id) {
  const int32_t present = in.i32();
  const int32_t value = in.i32();
  if (present == 1) id = value;
  return present == 1 || (present == 0 && value == 0);
}

}  // namespace

bool write_submission_stamps(const std::string& path, const std::vector<SubmissionStamp>& stamps) {
  return write_durable_binary_file(path, [&](BinaryWriter& out) {
    out.magic(kMagic, kMagicBytes);
    out.i32(static_cast<int32_t>(stamps.size()));
    for (const SubmissionStamp& stamp : stamps) {
      write_project_path(out, stamp.project);
      write_model_stamp(out, stamp.model);
      write_optional_id(out, stamp.job);
      write_optional_id(out, stamp.newer_than);
    }
  });
}

std::optional<std::vector<SubmissionStamp>> read_submission_stamps(const std::string& path) {
  // Nothing at the path is an empty list, not a failure; only a file that is there and cannot be
  // opened or parsed gives nullopt.
  if (!link_status(path)) return std::vector<SubmissionStamp>{};
  BinaryReader in(path);
  if (!in.is_open()) return std::nullopt;
  char magic[kMagicBytes];
  in.bytes(magic, kMagicBytes);
  const bool with_jobs = std::equal(magic, magic + kMagicBytes, kMagic);
  if (!with_jobs && !std::equal(magic, magic + kMagicBytes, kMagicWithoutJobs)) return std::nullopt;
  const int32_t count = in.i32();
  // The count is bounded by kMostSubmissionStamps and checked against the bytes left at a note's
  // least size, so a count larger than the file could hold is refused before any note is read.
  if (!in.ok() || count < 0 || count > kMostSubmissionStamps ||
      !in.fits(count, kLeastPathBytes + (with_jobs ? kIdsBytes : 0)))
    return std::nullopt;
  std::vector<SubmissionStamp> stamps;
  // Ids already claimed by earlier notes in this file; a second note with the same id refuses the
  // whole file.
  std::set<int32_t> jobs;
  for (int32_t i = 0; i < count; ++i) {
    SubmissionStamp stamp;
    if (!read_project_path(in, stamp.project) ||
        !read_model_stamp(in, stamp.model, with_jobs ? StampLayout::contents : StampLayout::identities))
      return std::nullopt;
    if (with_jobs) {
      if (!read_optional_id(in, stamp.job) || !read_optional_id(in, stamp.newer_than)) return std::nullopt;
      // One job answers one submission, and its id came after those its
      // note was made after.
      if (stamp.job && (!jobs.insert(*stamp.job).second || (stamp.newer_than && *stamp.job <= *stamp.newer_than)))
        return std::nullopt;
    }
    stamps.push_back(std::move(stamp));
  }
  // Trailing bytes after the last note make the file malformed too.
  if (!in.ok() || in.remaining() != 0) return std::nullopt;
  return stamps;
}

SubmissionStamps::SubmissionStamps(std::string path) : path_(std::move(path)) {
  if (path_.empty()) return;
  // An unreadable or malformed file leaves no notes; it is overwritten only when a later change
  // saves.
  if (std::optional<std::vector<SubmissionStamp>> read = read_submission_stamps(path_)) stamps_ = std::move(*read);
}

void SubmissionStamps::save() const {
  if (!path_.empty()) write_submission_stamps(path_, stamps_);
}

template <typename Gone>
void SubmissionStamps::remove_if(Gone gone) {
  // std::erase_if returns how many went, so the file is written only when something changed.
  if (std::erase_if(stamps_, gone) > 0) save();
}

bool SubmissionStamps::note(const std::string& project, const ModelStamp& model) {
  // A full file takes no more: dropping an older note instead would leave
  // its job without its model.
  if (stamps_.size() >= static_cast<std::size_t>(kMostSubmissionStamps)) return false;
  // newer_than is the highest id this connection's lists have shown, or nothing when no list was
  // read since begin_connection().
  stamps_.push_back({project, model, std::nullopt, highest_listed_});
  save();
  return true;
}

void SubmissionStamps::withdraw_newest(const std::string& project) {
  // Searching from the back finds the newest note of that project; std::next(found).base() is the
  // forward iterator to the same element.
  const auto found = std::find_if(stamps_.rbegin(), stamps_.rend(),
                                  [&](const SubmissionStamp& stamp) { return stamp.project == project; });
  if (found == stamps_.rend()) return;
  stamps_.erase(std::next(found).base());
  save();
}

void SubmissionStamps::begin_connection() { highest_listed_.reset(); }

void SubmissionStamps::pair(const std::vector<ListedJob>& jobs) {
  // The path each id is listed under; an id listed under two is no one's.
  std::map<int32_t, const std::string*> listed;
  for (const ListedJob& job : jobs) {
    const auto [at, added] = listed.try_emplace(job.id, &job.project);
    // A conflict turns the entry to nullptr for good, so a later equal path cannot restore it, and
    // listed_under then fails for that id under any path.
    if (!added && at->second && *at->second != job.project) at->second = nullptr;
    // Raised over every listed id, including ones with conflicting paths.
    highest_listed_ = std::max(highest_listed_.value_or(job.id), job.id);
  }
  const auto listed_under = [&](int32_t id, const std::string& project) {
    const auto found = listed.find(id);
    return found != listed.end() && found->second && *found->second == project;
  };
  const std::size_t before = stamps_.size();
  // Paired notes whose id vanished from the lists or now shows under another path go first,
  // freeing nothing for pairing.
  std::erase_if(stamps_,
                [&](const SubmissionStamp& stamp) { return stamp.job && !listed_under(*stamp.job, stamp.project); });
  std::set<int32_t> paired;
  // Notes keep stamps_ order, which is the order note() appended them, oldest first. The pointers
  // stay valid because stamps_ is not changed again until the last erase.
  std::map<std::string, std::vector<SubmissionStamp*>> waiting;
  for (SubmissionStamp& stamp : stamps_) {
    if (stamp.job)
      paired.insert(*stamp.job);
    else
      waiting[stamp.project].push_back(&stamp);
  }
  bool changed = stamps_.size() != before;
  for (const auto& [project, notes] : waiting) {
    // Ids listed before the oldest note was made cannot be any of this project's notes' jobs.
    const std::optional<int32_t> oldest_after = notes.front()->newer_than;
    std::vector<int32_t> ids;
    // std::map iterates ids in ascending order, so ids[i] goes to the i-th oldest note. For
    // example, notes with newer_than none and 5 and listed ids 6 and 8 pair as 6 and 8. Had the
    // second note's newer_than been 8, 8 > 8 fails and neither note is paired.
    for (const auto& [id, listed_project] : listed)
      if (listed_project && *listed_project == project && !paired.contains(id) && (!oldest_after || id > *oldest_after))
        ids.push_back(id);
    // A missing or extra job makes the match uncertain; these notes stay unpaired and go below.
    if (ids.size() != notes.size()) continue;
    bool fits = true;
    for (std::size_t i = 0; i < ids.size(); ++i) fits &= !notes[i]->newer_than || ids[i] > *notes[i]->newer_than;
    if (!fits) continue;
    for (std::size_t i = 0; i < ids.size(); ++i) notes[i]->job = ids[i];
    changed = true;
  }
  // Every note still without a job goes, since a later read could not pair it either.
  changed |= std::erase_if(stamps_, [](const SubmissionStamp& stamp) { return !stamp.job; }) > 0;
  if (changed) save();
}

std::optional<ModelStamp> SubmissionStamps::model_of(const ListedJob& job) const {
  const auto found = std::find_if(stamps_.begin(), stamps_.end(), [&](const SubmissionStamp& stamp) {
    // Both the id and the path must match, so an id listed under another project gives no model.
    return stamp.job == job.id && stamp.project == job.project;
  });
  if (found == stamps_.end()) return std::nullopt;
  return found->model;
}

void SubmissionStamps::end(int32_t job) {
  remove_if([&](const SubmissionStamp& stamp) { return stamp.job == job; });
}

void SubmissionStamps::end_all_but(const std::set<int32_t>& finished) {
  // Unpaired notes go as well as those whose job is not among `finished`.
  remove_if([&](const SubmissionStamp& stamp) { return !stamp.job || !finished.contains(*stamp.job); });
}

}  // namespace qv::relayjob
