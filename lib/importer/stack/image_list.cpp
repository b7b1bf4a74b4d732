/*
 * Edits the importer's list of slice paths in place: each function takes the list by reference and
 * reports through its result whether, or how, the list changed.
 */
#include "importer/stack/image_list.h"

#include <utility>

#include "common/files/paths.h"
#include "importer/stack/images/image_kind.h"
#include "platform/files/files.h"

namespace qv {

AddImagesOutcome add_images(std::vector<std::string>& list, const std::vector<std::string>& chosen) {
  AddImagesOutcome outcome;
  for (const std::string& path : chosen) {
    // The limit is tested before the kind, so with 5000 items listed any further chosen file,
    // image or not, sets limit_reached and stops the loop.
    if (list.size() + 1 > static_cast<std::size_t>(kMaxStackImages)) {
      outcome.limit_reached = true;
      break;
    }
    if (image_kind_of(path) == ImageKind::kOther) continue;
    if (path.size() > kMaxPathBytes) {
      outcome.path_too_long = true;
      continue;
    }
    list.push_back(path);
  }
  return outcome;
}

bool remove_image(std::vector<std::string>& list, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return false;
  list.erase(list.begin() + index);
  return true;
}

bool move_image_up(std::vector<std::string>& list, int index) {
  // Index 0 has nothing before it, so it is refused along with indices outside the list.
  if (index < 1 || static_cast<std::size_t>(index) >= list.size()) return false;
  std::swap(list[index], list[index - 1]);
  return true;
}

bool move_image_down(std::vector<std::string>& list, int index) {
  // The +1 keeps the last item from swapping past the end; for an empty list 0 + 1 >= 0 refuses
  // every index.
  if (index < 0 || static_cast<std::size_t>(index) + 1 >= list.size()) return false;
  std::swap(list[index], list[index + 1]);
  return true;
}

void sort_images(std::vector<std::string>& list, bool ascending) {
  // File names are taken once and swapped alongside their paths, so no comparison extracts a name
  // again.
  std::vector<std::string> names(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) get_file_name(list[i], names[i]);
  // std::string compares its chars as unsigned bytes (char_traits<char>).
  for (std::size_t i = 0; i + 1 < list.size(); ++i)
    for (std::size_t j = i; j < list.size(); ++j) {
      const int order = names[i].compare(names[j]);
      // With ascending false the test flips and larger names move forward; equal names (order 0)
      // never swap.
      if (ascending ? order > 0 : order < 0) {
        std::swap(names[i], names[j]);
        std::swap(list[i], list[j]);
      }
    }
}

}  // namespace qv
