// The importer's ordered list of slice image paths and its edits: adding
// chosen files up to the limit, deleting, moving one place and the exchange
// sort by file name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// Most images a list holds.
inline constexpr int32_t kMaxStackImages = 5000;

struct AddImagesOutcome {
  bool limit_reached = false;  // adding stopped at a file that would pass the limit
  bool path_too_long = false;  // an image path over kMaxPathBytes was left out
};

// Appends the files of `chosen`, in their order, whose extension names an
// image kind (image_kind.h); other files are passed over. Adding stops at
// the first file that would make the list longer than kMaxStackImages; the
// files before it stay. A path longer than the suite's path buffers is left
// out, never cut.
AddImagesOutcome add_images(std::vector<std::string>& list, const std::vector<std::string>& chosen);

// Deletes item `index`; false (nothing changed) for an index outside the list.
bool remove_image(std::vector<std::string>& list, int index);

// Swaps item `index` with the one before it (move_image_up) or after it
// (move_image_down); false when there is none or the index is outside.
bool move_image_up(std::vector<std::string>& list, int index);
bool move_image_down(std::vector<std::string>& list, int index);

// Sorts by file name (without folder) as unsigned byte strings, a name that
// is a prefix of another first, by an exchange sort: for each i and each
// j >= i the two items swap when they are out of order. Items of equal names
// keep the order that sort gives, which is not always their listed order.
void sort_images(std::vector<std::string>& list, bool ascending);

}  // namespace qv
