/*
 * Reports the images a build passed over. tell_passed_over makes the summary and the list, and has
 * write_passed_over_list put both in a new file beside the project. It then shows one box with the
 * summary and either where the file went or why it could not be written, with the list as the
 * box's details.
 */
#include "importer/stack/passed_over_report.h"

#include <cerrno>

#include "common/files/stamped_names.h"
#include "common/language/dialogs.h"
#include "common/language/localize.h"
#include "common/language/system_reasons.h"
#include "importer/stack/stack_messages.h"
#include "platform/files/atomic_file.h"
#include "platform/files/files.h"
#include "platform/last_error.h"

namespace qv {
namespace {

constexpr std::string_view kListMark = "_passed_over_";
constexpr std::string_view kListExtension = ".txt";
// Names one write tries before it gives up.
constexpr int kNameAttempts = 100;

}  // namespace

int32_t slice_value(const StackVolume& volume, int index) {
  // Reads the first voxel of slice `index`, at one plane of voxels per slice. The stored bits
  // 0xFFFF give -1 when the volume is signed and 65535 when it is not.
  const int16_t value = volume.voxels()[volume.plane() * index];
  return volume.is_signed != 0 ? value : static_cast<uint16_t>(value);
}

bool write_passed_over_list(const std::string& sys_path, const std::string& text, const std::tm& time,
                            std::string& path) {
  const auto [folder, sys_name] = split_path(sys_path);
  const std::string name = stamped_name(stamped_name_prefix(sys_name, kListMark), time);
  const auto fill = [&text](std::FILE* stream) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  };
  // Only a name that is already taken (EEXIST) moves the loop on to the next number. Any other
  // failure ends the write at once, and after the last attempt `path` keeps the last name tried.
  for (int attempt = 1; attempt <= kNameAttempts; ++attempt) {
    path = join_path(folder, numbered_name(name, attempt) + std::string(kListExtension));
    if (write_new_file_atomically(path, fill) == 1) return true;
    if (last_error_number() != EEXIST) return false;
  }
  return false;
}

void tell_passed_over(Dialogs& dialogs, const Localize& localize, const std::string& sys_path,
                      const std::vector<std::string>& paths, std::span<const PassedOverImage> passed_over,
                      int32_t slice_value, const std::tm& time) {
  if (passed_over.empty()) return;
  const std::string summary = passed_over_summary(localize, passed_over, slice_value);
  const std::string list = passed_over_list(localize, paths, passed_over);
  std::string path;
  const bool written = write_passed_over_list(sys_path, summary + "\n\n" + list, time, path);
  const std::string where = written ? localize.Translate(kPassedOverListText) + "\n" + path
                                    : localize.Translate(kPassedOverListNotWrittenText) + "\n" +
                                          with_system_reason(path, last_error_number(), localize);
  dialogs.message_box_with_details(summary + "\n" + where, list);
}

}  // namespace qv
