/*
 * Builds the names of files kept beside a project: a prefix made from the project's stem and a
 * mark, then a time stamp, then an attempt number.
 */
#include "common/files/stamped_names.h"

#include <cstdio>

#include "common/files/paths.h"

namespace qv {

std::string stamped_name_prefix(const std::string& sys_name, std::string_view mark) {
  std::string stem;
  get_base_name(sys_name, stem);
  // An all-dot stem becomes empty, because find_first_not_of gives npos and everything is erased.
  stem.erase(0, stem.find_first_not_of('.'));
  if (stem.size() > kStampedNameStemBytes) {
    std::size_t cut = kStampedNameStemBytes;
    while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
    stem.resize(cut);
  }
  return stem + std::string(mark);
}

std::string stamped_name(const std::string& prefix, const std::tm& time) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d_%02d%02d%02d", time.tm_year + 1900, time.tm_mon + 1,
                time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
  return prefix + stamp;
}

std::string numbered_name(const std::string& name, int attempt) {
  return attempt > 1 ? name + "_" + std::to_string(attempt) : name;
}

}  // namespace qv
