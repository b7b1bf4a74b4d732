#include "platform/files/file_group.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "platform/files/binary_io.h"
#include "platform/files/files.h"
#include "platform/files/group_names.h"
#include "platform/last_error.h"

namespace qv {

// One file of a commit, by its names in the group's folder. `staged` is
// empty for a file to delete, `backup` when the target had no old file.
struct FileGroupEntry {
  std::string target;
  std::string staged;
  std::string backup;
  bool operator==(const FileGroupEntry&) const = default;
};

namespace {

using Entry = FileGroupEntry;

constexpr char kJournalMagic[] = "QVGROUP1";
constexpr std::size_t kMagicBytes = 8;
constexpr int32_t kMostEntries = 64;
// Plans made before the journal is in place may be overtaken by another
// process's commit of the group; each is checked once the journal excludes
// others, and made anew this many times at most.
constexpr int kPlanAttempts = 3;
// How often a step waiting for another commit looks at its journal again.
constexpr int kWaitStepMs = 20;

// The time a step may spend waiting for other processes' commits.
class WaitBudget {
 public:
  explicit WaitBudget(const GroupWait& wait)
      : wait_(wait), until_(std::chrono::steady_clock::now() + std::chrono::milliseconds(wait.limit_ms)) {}

  // Runs `settle` (1 settled, 0 another process is committing, -1 failed)
  // until it answers other than 0 or the time is spent; its last answer.
  template <typename Settle>
  int settle(Settle&& settle) const {
    for (;;) {
      const int result = settle();
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(until_ - std::chrono::steady_clock::now()).count();
      if (result != 0 || left <= 0) return result;
      wait_.pause(static_cast<int>(std::min<int64_t>(left, kWaitStepMs)));
    }
  }

 private:
  const GroupWait& wait_;
  std::chrono::steady_clock::time_point until_;
};

std::string name_of(const std::string& path) { return split_path(path).second; }

// True when something (a link too, even a dangling one) has this name.
bool name_taken(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Writes the journal into the new file held as `file` and syncs it. The
// stream's duplicate of the held descriptor is closed on every way out,
// memory running out too: while it is open, the file stays held.
bool write_journal(const HeldFile& file, const std::vector<Entry>& entries) {
  const int copy = ::dup(file.fd());
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(copy >= 0 ? ::fdopen(copy, "wb") : nullptr, &std::fclose);
  if (!stream) {
    const int error = errno;
    if (copy >= 0) ::close(copy);
    errno = error;
    set_last_error_from_errno("cannot write " + file.path());
    return false;
  }
  BinaryWriter out(stream.get());
  out.magic(kJournalMagic, kMagicBytes);
  out.i32(static_cast<int32_t>(entries.size()));
  for (const Entry& entry : entries)
    for (const std::string* name : {&entry.target, &entry.staged, &entry.backup}) {
      out.i32(static_cast<int32_t>(name->size()));
      out.bytes(name->data(), name->size());
    }
  bool written = out.ok() && std::fflush(stream.get()) == 0 && ::fsync(::fileno(stream.get())) == 0;
  if (!written) set_last_error_from_errno("cannot write " + file.path());
  written = std::fclose(stream.release()) == 0 && written;
  return written;
}

// A name a commit gives one of the group's own hidden files, a staged file
// or an old file kept aside (in any spelling of the anchor's name, as a
// committer names them after the anchor as it was given), that no other
// group in the folder may own. No other file is ever deleted or moved over
// a target by a tidy.
bool own_hidden_file(const std::string& name, std::string_view anchor_name, const FolderNames& present) {
  return is_group_file_name(name, anchor_name) &&
         !another_group_may_own(name, anchor_name, group_owner(name, anchor_name), present);
}

// The entries of the journal at `path` of the group of `anchor_name`; none
// when it is damaged or names files that are not the group's: a target
// must be one of the anchor's own files.
std::optional<std::vector<Entry>> read_journal(const std::string& path, std::string_view anchor_name,
                                               const FolderNames& present) {
  BinaryReader in(path);
  if (!in.is_open() || !in.magic(kJournalMagic, kMagicBytes, kMagicBytes)) return std::nullopt;
  const int32_t count = in.i32();
  if (!in.ok() || count < 1 || count > kMostEntries) return std::nullopt;
  std::vector<Entry> entries(static_cast<std::size_t>(count));
  for (Entry& entry : entries)
    for (std::string* name : {&entry.target, &entry.staged, &entry.backup}) {
      const int32_t size = in.i32();
      if (size < 0 || size > static_cast<int32_t>(kMaxPathBytes) || !in.fits(size, 1)) return std::nullopt;
      name->resize(static_cast<std::size_t>(size));
      in.bytes(name->data(), name->size());
    }
  if (!in.ok() || in.remaining() != 0) return std::nullopt;
  for (const Entry& entry : entries)
    if (!is_anchor_file_name(entry.target, anchor_name) ||
        (!entry.staged.empty() && !own_hidden_file(entry.staged, anchor_name, present)) ||
        (!entry.backup.empty() && !own_hidden_file(entry.backup, anchor_name, present)))
      return std::nullopt;
  return entries;
}

// True when the commit went through for every new file: its staged name
// is gone, its target is there, and the old file it replaced is still
// kept aside. An undo, begun earlier, first gives the last new file its
// staged name back, so a commit it reached never counts as placed. A
// staged file lost by other means never counts: its target would be empty.
bool all_placed(const std::string& folder, const std::vector<Entry>& entries) {
  for (const Entry& entry : entries) {
    if (entry.staged.empty()) continue;
    if (name_taken(join_path(folder, entry.staged)) || !name_taken(join_path(folder, entry.target)) ||
        (!entry.backup.empty() && !name_taken(join_path(folder, entry.backup))))
      return false;
  }
  return true;
}

// Takes one file of a commit back: a new file that went onto its target
// returns to its staged name, its bytes kept for the committer (after a
// kill, a temporary file the tidy's sweep removes), then the old file
// returns. The target is taken for the new file only while the old one is
// still kept aside, or when it had none: once the old file is back, the
// target is left alone whatever became of the staged name. False when a
// step failed; the old file then never goes over the new one.
bool undo_entry(const std::string& folder, const Entry& entry) {
  const std::string target = join_path(folder, entry.target);
  const std::string backup = entry.backup.empty() ? std::string() : join_path(folder, entry.backup);
  const bool kept_aside = !backup.empty() && name_taken(backup);
  if (!entry.staged.empty() && (backup.empty() || kept_aside)) {
    const std::string staged = join_path(folder, entry.staged);
    if (!name_taken(staged) && name_taken(target) && !rename_no_replace(target, staged)) return false;
  }
  return !kept_aside || rename_replace(backup, target);
}

// Puts every old file back and every new file under its staged name. The
// new files go first, the last one first, so that the first step of an
// undo already keeps a later tidy from taking the commit for done; the
// files to delete come back after them. False when a step failed.
bool undo(const std::string& folder, const std::vector<Entry>& entries) {
  bool undone = true;
  for (const bool new_files : {true, false})
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
      if (entry->staged.empty() != new_files && !undo_entry(folder, *entry)) undone = false;
  return undone;
}

// Deletes the old files kept aside, once the folder's entries are durable
// (the journal's removal above all). It needs no memory, so nothing stops
// a commit that is made from finishing; an old file it cannot delete is a
// temporary file nobody holds, which the next tidy removes.
void remove_backups(const std::string& folder, const std::vector<Entry>& entries) noexcept {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  for (const Entry& entry : entries)
    if (!entry.backup.empty()) ::unlinkat(fd, entry.backup.c_str(), 0);
  ::close(fd);
}

// Removes the journal once the renames it describes are durable.
bool drop_journal(const std::string& folder, const std::string& journal) {
  if (!sync_folder(folder)) return false;
  if (::unlink(journal.c_str()) != 0) {
    set_last_error_from_errno("cannot delete " + journal);
    return false;
  }
  sync_folder(folder);
  return true;
}

// Finishes or undoes the commit whose journal is at `journal`, of the
// group of `anchor_name` in the folder `present` lists: 1 done or none
// there, 0 its committer still runs, -1 failed. The new files an undo puts
// back under their staged names join `present`, for the sweep. Looks at
// nothing but the journal until it holds it.
int recover(const std::string& journal, std::string_view anchor_name, FolderNames& present) {
  struct stat st;
  if (::lstat(journal.c_str(), &st) != 0) return 1;
  if (!S_ISREG(st.st_mode)) {
    set_last_error(journal + " is no journal file");
    return -1;
  }
  const HeldFile held = HeldFile::take(journal);
  if (!held.is_open()) {
    if (!name_taken(journal)) return 1;  // its committer has just finished
    return last_error_number() == EWOULDBLOCK ? 0 : -1;
  }
  const std::optional<std::vector<Entry>> entries = read_journal(journal, anchor_name, present);
  if (!entries) {
    set_last_error("cannot read the journal " + journal);
    return -1;
  }
  const std::string folder = split_path(journal).first;
  if (!all_placed(folder, *entries)) {
    const bool undone = undo(folder, *entries);
    for (const Entry& entry : *entries)
      if (!entry.staged.empty() && name_taken(join_path(folder, entry.staged))) present.add(entry.staged);
    return undone && drop_journal(folder, journal) ? 1 : -1;
  }
  // As in a commit, the old files go only once the journal no longer calls
  // for them; one a kill leaves is a temporary file nobody holds.
  if (!drop_journal(folder, journal)) return -1;
  remove_backups(folder, *entries);
  return 1;
}

// Settles every journal of the group beside `anchor` as recover does, each
// waited for while its committer runs, as far as `budget` allows: 1 also
// when none is there, 0 when one's committer still runs. Once all are
// settled, the group's temporary files that nobody holds go too. The folder
// as `present` lists it serves to find the journals in every spelling and
// the temporary files; a wait looks at nothing but the journal, however
// many files lie beside it and however long it lasts.
int settle(const std::string& anchor, const WaitBudget& budget, FolderNames& present) {
  const std::string folder = split_path(anchor).first;
  const std::string anchor_name = name_of(anchor);
  // Every journal of the anchor's name, whatever its case, as a copy
  // through another system may spell it: the sweep below must never take
  // the files it names for abandoned.
  const std::string name = journal_name(anchor_name);
  std::vector<std::string> journals;
  if (present.entries()) {
    for (const FolderEntry& entry : *present.entries())
      if (equals_ignoring_ascii_case(entry.name, name)) journals.push_back(entry.name);
  } else {
    journals.push_back(name);
  }
  for (const std::string& journal : journals) {
    const int settled = budget.settle([&] { return recover(join_path(folder, journal), anchor_name, present); });
    if (settled != 1) return settled;
  }
  remove_abandoned_files(anchor, present);
  return 1;
}

}  // namespace

FileGroup::FileGroup(const std::string& anchor, GroupWait wait)
    : anchor_(anchor),
      folder_(split_path(anchor).first),
      reserved_(folder_, reserved_prefix(anchor)),
      wait_(std::move(wait)) {}

FileGroup::~FileGroup() {
  if (!is_open() || left_to_tidy_) return;
  for (const Move& move : moves_)
    if (!move.staged.empty()) ::unlink(move.staged.c_str());
  ::unlink(reserved_.path().c_str());
}

std::string FileGroup::stage(const std::string& target, std::string_view suffix) {
  if (!is_open()) return std::string();
  moves_.push_back({target, reserved_.path() + std::string(suffix)});
  return moves_.back().staged;
}

void FileGroup::stage_removal(const std::string& target) { moves_.push_back({target, std::string()}); }

int FileGroup::plan(std::vector<Entry>& entries) const {
  entries.clear();
  for (std::size_t i = 0; i < moves_.size(); ++i) {
    const bool removal = moves_[i].staged.empty();
    const std::optional<std::string> spelled = resolve_path_to_write(moves_[i].target);
    if (!spelled) return static_cast<int>(i);
    const std::string& target = *spelled;
    // What the journal names is what a tidy would read back.
    if (!is_anchor_file_name(name_of(target), name_of(anchor_)) ||
        (!removal && !is_group_file_name(name_of(moves_[i].staged), name_of(anchor_)))) {
      set_last_error(target + " is not one of the files of " + anchor_, EINVAL);
      return static_cast<int>(i);
    }
    const std::optional<FileStatus> status = file_status(target);
    if (status && !status->is_regular && !removal) {
      set_last_error(target + " is not a regular file", status->is_folder ? EISDIR : EEXIST);
      return static_cast<int>(i);
    }
    const bool has_old = removal ? status && status->is_regular : name_taken(target);
    entries.push_back({name_of(target), removal ? std::string() : name_of(moves_[i].staged),
                       has_old ? name_of(reserved_.path()) + ".old" + std::to_string(i) : std::string()});
  }
  return -1;
}

int FileGroup::commit(const std::function<bool()>& precondition) {
  met_another_committer_ = false;
  precondition_failed_ = false;
  failed_on_.clear();
  const std::string folder = folder_.empty() ? "." : folder_;
  // Notes what the commit failed on; the index it answers with.
  const auto failing_on = [&](std::string what, std::size_t index = 0) {
    failed_on_ = std::move(what);
    return static_cast<int>(index);
  };
  if (!is_open()) return failing_on(folder);
  if (moves_.empty()) return -1;
  for (std::size_t i = 0; i < moves_.size(); ++i)
    if (!moves_[i].staged.empty() && !sync_file_to_disk(moves_[i].staged)) return failing_on(moves_[i].target, i);

  const std::string journal = join_path(folder_, journal_name(name_of(anchor_)));
  const auto another_committer = [&](const std::string& reason) {
    met_another_committer_ = true;
    set_last_error(reason, EBUSY);
    return failing_on(journal);
  };
  const WaitBudget budget(wait_);
  std::optional<HeldFile> journal_file;
  // The journal this commit has made, under its own name or in place.
  // Nothing has moved while it is made: memory running out takes it away.
  const std::string* own_journal = nullptr;
  const auto remove_own_journal = [&] {
    ::unlink(own_journal->c_str());
    own_journal = nullptr;
  };
  std::vector<Entry> entries;
  try {
    for (int plans = 1;;) {
      const int refused = plan(entries);
      if (refused >= 0) return failing_on(moves_[static_cast<std::size_t>(refused)].target, refused);
      journal_file.emplace(folder_, reserved_prefix(anchor_));
      if (!journal_file->is_open()) return failing_on(folder);
      own_journal = &journal_file->path();
      if (!write_journal(*journal_file, entries)) {
        remove_own_journal();
        return failing_on(journal_file->path());
      }
      // Never over another committer's journal: the group is theirs until
      // their commit ends (or, when they died, until it is settled).
      if (!rename_no_replace(journal_file->path(), journal)) {
        const bool taken = last_error_number() == EEXIST;
        remove_own_journal();
        if (!taken) return failing_on(journal);
        FolderNames present(folder_);
        const int settled = settle(anchor_, budget, present);
        if (settled == 0) return another_committer(journal + ": another process is committing these files");
        if (settled < 0) return failing_on(journal);
        continue;
      }
      own_journal = &journal;
      std::vector<Entry> now;
      if (plan(now) < 0 && now == entries) break;
      remove_own_journal();
      if (++plans > kPlanAttempts) return another_committer(anchor_ + ": another process kept changing these files");
    }
  } catch (const std::bad_alloc&) {
    if (own_journal) ::unlink(own_journal->c_str());
    throw;
  }
  // Nothing has moved yet: a journal a kill leaves here is settled by
  // undoing nothing.
  if (precondition) {
    bool met = false;
    try {
      met = precondition();
    } catch (...) {
      ::unlink(journal.c_str());
      throw;
    }
    if (!met) {
      ::unlink(journal.c_str());
      precondition_failed_ = true;
      return 0;
    }
  }
  // From here on the journal tells a later tidy what to undo. Every file
  // goes back now, the new ones to their staged names; when that fails,
  // even for want of memory, the journal and the staged files stay for the
  // next tidy_file_group.
  const auto roll_back = [&] {
    bool rolled_back = false;
    try {
      rolled_back = undo(folder_, entries) && drop_journal(folder_, journal);
    } catch (const std::bad_alloc&) {
    }
    if (!rolled_back) left_to_tidy_ = true;
  };
  const auto fail = [&](std::string what, std::size_t index = 0) {
    std::string reason = last_error();
    const int error_number = last_error_number();
    roll_back();
    set_last_error(std::move(reason), error_number);
    return failing_on(std::move(what), index);
  };
  try {
    if (!sync_folder(folder_)) return fail(folder);
    // A file to delete that cannot be moved aside stays, as a failed
    // deletion would.
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (!entries[i].backup.empty() &&
          !rename_replace(join_path(folder_, entries[i].target), join_path(folder_, entries[i].backup)) &&
          !entries[i].staged.empty())
        return fail(join_path(folder_, entries[i].target), i);
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (!entries[i].staged.empty() && !rename_replace(moves_[i].staged, join_path(folder_, entries[i].target)))
        return fail(join_path(folder_, entries[i].target), i);
    if (!sync_folder(folder_)) return fail(folder);
  } catch (const std::bad_alloc&) {
    roll_back();
    throw;
  }
  // The commit point. Should the journal stay, the next tidy finds every
  // new file in place, with the old ones it replaced, and finishes. Past
  // it nothing fails the commit, and nothing needs memory.
  if (::unlink(journal.c_str()) == 0) remove_backups(folder_, entries);
  return -1;
}

std::string file_group_journal(const std::string& anchor) {
  return resolve_path(join_path(split_path(anchor).first, journal_name(name_of(anchor))));
}

int tidy_file_group(const std::string& anchor, const GroupWait& wait) {
  FolderNames present(split_path(anchor).first);
  return settle(anchor, WaitBudget(wait), present);
}

int tidy_file_group(const std::string& anchor, const GroupWait& wait, FolderNames& listing) {
  return settle(anchor, WaitBudget(wait), listing);
}

}  // namespace qv
