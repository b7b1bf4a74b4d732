#include "importer/stack/stack_build.h"

#include <cerrno>
#include <new>
#include <optional>
#include <string>

#include "common/component_names.h"
#include "common/files/paths.h"
#include "common/files/project_settle.h"
#include "common/language/dialogs.h"
#include "common/language/localize.h"
#include "common/language/system_reasons.h"
#include "importer/stack/images/image_kind.h"
#include "importer/stack/passed_over_report.h"
#include "importer/stack/project_records.h"
#include "importer/stack/size_search.h"
#include "importer/stack/stack_messages.h"
#include "importer/stack/stack_volume.h"
#include "platform/files/files.h"
#include "platform/last_error.h"
#include "platform/system.h"
#include "project/set_file.h"
#include "project/sys_file.h"

namespace qv {
namespace {

// The components an old project's header may mark, which go with the
// commit of the new project; the four the build writes are replaced, not
// deleted.
struct MarkedComponent {
  int index;
  std::string_view ext;
};
constexpr MarkedComponent kDeletionOrder[] = {
    {COMP_RST, kExtRst},   {COMP_RST, kExtSol},   {COMP_RST, kExtShl},   {COMP_LOG, kExtLog},
    {COMP_PHAN, kExtPhan}, {COMP_BSTR, kExtBstr}, {COMP_BSTR, kExtAstr}, {COMP_BDSP, kExtBdsp},
    {COMP_BDSP, kExtAdsp}, {COMP_COND, kExtCond}, {COMP_FORC, kExtForc}, {COMP_PROP, kExtProp},
    {COMP_GEOM, kExtGeom}, {COMP_MESH, kExtMesh}, {COMP_ROI, kExtRoi},
};

// The message of each file that could not be written or put in place.
struct WriteFailure {
  int component;
  std::string_view text;
  std::string ProjectPaths::*path;
};
constexpr WriteFailure kWriteFailures[] = {
    {COMP_CTM, kCtmWriteFailedText, &ProjectPaths::ctm},
    {COMP_SYS, kSysWriteFailedText, &ProjectPaths::sys},
    {COMP_SET, kSetWriteFailedText, &ProjectPaths::set},
    {COMP_PAI, kPaiWriteFailedText, &ProjectPaths::pai},
};

class Build {
 public:
  Build(const StackBuildInput& input, Dialogs& dialogs, const Localize& localize, StackBuildView& view, int threads,
        const GroupWait& wait)
      : in_(input), dialogs_(dialogs), localize_(localize), view_(view), threads_(threads), wait_(wait) {}

  bool run();
  // The new project is in place: the build is done, whatever may fail on
  // its way out.
  bool placed() const { return placed_; }
  // It passed over images, which are yet to be told once it is placed.
  bool passed_over() const { return passed_over_; }

 private:
  void show(std::string_view key) { dialogs_.message_box(localize_.Translate(key)); }
  void show_image_failure(int index, const Reason& reason);
  void show_values_too_wide(const VolumeFailure& failure);
  // The component's message, then the file and the system's reason.
  void show_write_failure(int component);
  // A commit that failed on the file of `component` as show_write_failure;
  // one that failed on the group's journal or the project's folder names
  // that with the system's reason.
  void show_commit_failure(int component, const std::string& failed_on);
  // The ".pai" message, its file, the text that could not be converted and
  // the converter's reason.
  void show_text_not_converted(std::string_view text);
  // Step 1: false ends the build; `old_header` receives a project to replace.
  bool check_existing_project(std::optional<SysData>& old_header);
  bool write_files(StackVolume& volume, ProjectStaging& staging);
  void delete_old_components(const SysData& old_header, ProjectStaging& staging);

  const StackBuildInput& in_;
  Dialogs& dialogs_;
  const Localize& localize_;
  StackBuildView& view_;
  int threads_;
  const GroupWait& wait_;
  int32_t width_ = 0, height_ = 0;
  bool placed_ = false;
  bool passed_over_ = false;
};

void Build::show_image_failure(int index, const Reason& reason) {
  dialogs_.message_box(image_failure_text(localize_, in_.images[static_cast<std::size_t>(index)], reason));
}

void Build::show_values_too_wide(const VolumeFailure& failure) {
  std::string lowest, highest;
  get_file_name(in_.images[static_cast<std::size_t>(failure.lowest_index)], lowest);
  get_file_name(in_.images[static_cast<std::size_t>(failure.highest_index)], highest);
  dialogs_.message_box(localize_.Translate(kValuesTooWideText) + "\n" + lowest + ": " +
                       std::to_string(failure.range.min) + "\n" + highest + ": " + std::to_string(failure.range.max));
}

void Build::show_write_failure(int component) {
  for (const WriteFailure& failure : kWriteFailures) {
    if (failure.component != component) continue;
    dialogs_.message_box(localize_.Translate(failure.text) + "\n" +
                         with_system_reason(in_.output.*failure.path, last_error_number(), localize_));
  }
}

void Build::show_commit_failure(int component, const std::string& failed_on) {
  for (const WriteFailure& failure : kWriteFailures)
    if (failure.component == component &&
        equals_ignoring_ascii_case(split_path(failed_on).second, split_path(in_.output.*failure.path).second)) {
      show_write_failure(component);
      return;
    }
  dialogs_.message_box(localize_.Translate(kProjectWriteFailedText) + "\n" +
                       with_system_reason(failed_on, last_error_number(), localize_));
}

void Build::show_text_not_converted(std::string_view text) {
  const int error_number = last_error_number();
  // A conversion this system lacks gives no more than EINVAL ("invalid
  // argument"): the reason is put in words of its own.
  const std::string why =
      error_number == EINVAL ? localize_.Translate(kNoConverterText) : system_reason(error_number, localize_);
  std::string shown =
      localize_.Translate(kPaiWriteFailedText) + "\n" + in_.output.pai + "\n" + localize_.Translate(text);
  if (!why.empty()) shown += "\n" + why;
  dialogs_.message_box(shown);
}

bool Build::check_existing_project(std::optional<SysData>& old_header) {
  SysData header;
  const int read = read_sys_file(in_.output.sys, header);
  if (read == 1) {
    const int answer = localize_.ShowMessageDialog(dialogs_, kOverwriteQuestion, DialogKind::Warning,
                                                   {DialogButton::Yes, DialogButton::No}, DialogButton::No);
    if (answer != kResultYes) return false;
    old_header = header;
    return true;
  }
  // A header that could not be opened for want of memory may well be a
  // project's: it is no name taken by another file.
  if (read == 0 && last_error_number() == ENOMEM) {
    show(kMemoryFailedText);
    return false;
  }
  if (file_status(resolve_path(in_.output.sys))) {
    show(kProjectExistsText);
    return false;
  }
  return true;
}

bool Build::run() {
  if (stack_kinds_of(in_.images).mixed()) {
    show(kMixedKindsText);
    return false;
  }
  // A write of this project that a kill cut short is settled before the
  // project is looked at; one that cannot be stops the build before any
  // work, as does another program writing the project for longer than the
  // build waits.
  std::string unsettled;
  if (!settle_project_files(in_.output.sys, localize_, unsettled, wait_)) {
    dialogs_.message_box(unsettled);
    return false;
  }
  std::optional<SysData> old_header;
  if (!check_existing_project(old_header)) return false;

  const auto progress = [this](int percent) { view_.show_progress(percent); };
  VolumeOptions options;
  options.layout.reverse_rows = in_.reverse_rows;
  options.tiff_mode = tiff_mode_of(stack_kinds_of(in_.images), in_.tiff_mode) == 1;
  options.median = in_.median;
  options.level_shift = in_.level_shift;
  options.threads = threads_;
  EarlySlices early(in_.images, options);
  const StackSize size = find_stack_size(
      in_.images, threads_, progress,
      [&early](int64_t i, int32_t& width, int32_t& height, Reason& reason) {
        return early.read_size(i, width, height, reason);
      });
  view_.size_found(size.width, size.height);
  if (size.failed_index >= 0) {
    show_image_failure(size.failed_index, size.reason);
    return false;
  }
  width_ = size.width;
  height_ = size.height;
  if (width_ < 5 || height_ < 5) {
    show(kImageSizeFailedText);
    return false;
  }

  options.layout.width = width_;
  options.layout.height = height_;
  options.searched_sizes = size.image_sizes;
  view_.show_progress(0);
  StackVolume volume;
  VolumeFailure failure;
  switch (read_stack_volume(in_.images, options, progress, volume, failure, &early)) {
    case VolumeOutcome::kNoMemory:
      show(kMemoryFailedText);
      return false;
    case VolumeOutcome::kImageFailed:
      show_image_failure(failure.index, failure.reason);
      return false;
    case VolumeOutcome::kValuesTooWide:
      show_values_too_wide(failure);
      return false;
    case VolumeOutcome::kRead:
      break;
  }
  const std::vector<PassedOverImage> passed_over = std::move(volume.passed_over);
  passed_over_ = !passed_over.empty();
  const int32_t passed_over_value = passed_over.empty() ? 0 : slice_value(volume, passed_over.front().index);
  view_.show_progress(50);

  ProjectStaging staging(in_.output, wait_);
  if (!write_files(volume, staging)) return false;
  if (old_header) delete_old_components(*old_header, staging);
  const int failed = staging.commit();
  if (failed >= 0) {
    if (staging.met_another_committer())
      dialogs_.message_box(project_being_written_text(in_.output.sys, localize_));
    else
      show_commit_failure(failed, staging.failed_on());
    return false;
  }
  placed_ = true;
  view_.show_progress(100);
  tell_passed_over(dialogs_, localize_, in_.output.sys, in_.images, passed_over, passed_over_value, local_time_now());
  return true;
}

bool Build::write_files(StackVolume& volume, ProjectStaging& staging) {
  const ScanParameters scan{in_.pixel_x, in_.pixel_y, in_.slice_distance};
  {
    CtmRecord ctm;
    if (!make_ctm_record(volume, scan, ctm)) {
      show(kMemoryFailedText);
      return false;
    }
    const bool written = staging.is_open() && write_ctm_file(staging.staged().ctm, ctm.data) == 1;
    volume = StackVolume{};
    if (!written) {
      show_write_failure(COMP_CTM);
      return false;
    }
  }
  view_.show_progress(80);

  if (write_sys_file(staging.staged().sys, new_project_sys_data()) != 1) {
    show_write_failure(COMP_SYS);
    return false;
  }
  if (write_set_file(staging.staged().set, new_project_set_data()) != 1) {
    show_write_failure(COMP_SET);
    return false;
  }
  view_.show_progress(90);

  PaiRecord pai;
  switch (make_pai_record(in_.images, scan, in_.median, in_.patient_name, width_, height_, pai)) {
    case PaiOutcome::kNoMemory:
      show(kMemoryFailedText);
      return false;
    case PaiOutcome::kImageNameNotConverted:
      show_text_not_converted(kImageNameNotConvertedText);
      return false;
    case PaiOutcome::kPatientNameNotConverted:
      show_text_not_converted(kPatientNameNotConvertedText);
      return false;
    case PaiOutcome::kMade:
      break;
  }
  if (write_pai_file(staging.staged().pai, pai.data) != 1) {
    show_write_failure(COMP_PAI);
    return false;
  }
  return true;
}

void Build::delete_old_components(const SysData& old_header, ProjectStaging& staging) {
  for (const MarkedComponent& c : kDeletionOrder) {
    std::string path;
    if (old_header.status[c.index] != 0 && replace_extension(in_.output.sys, c.ext, path) == 1)
      staging.delete_with_commit(path);
  }
}

}  // namespace

bool build_stack_project(const StackBuildInput& input, Dialogs& dialogs, const Localize& localize,
                         StackBuildView& view, int threads, const GroupWait& wait) {
  Build build(input, dialogs, localize, view, threads, wait);
  try {
    return build.run();
  } catch (const std::bad_alloc&) {
    // Memory ran out where the build keeps no watch (a name, a record): it
    // ends as when the volume cannot be had, unless the new project is in
    // place already; then the images it passed over are at least said to be
    // there.
    if (!build.placed()) {
      dialogs.message_box(localize.Translate(kMemoryFailedText));
      return false;
    }
    if (build.passed_over()) dialogs.message_box(localize.Translate(kPassedOverNotToldText));
    return true;
  }
}

}  // namespace qv
