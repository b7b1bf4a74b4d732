/*
 * Gives the English texts of the importer's messages to a Localize, and builds the texts the user
 * sees when an image fails to load or a build passes images over. by_reason groups the passed-over
 * images by reason, and both passed_over_summary and passed_over_list use it: the summary counts
 * its groups, and the list walks them. Every text is made through translate_reason or Translate,
 * so it comes out in the language of the Localize that was passed in.
 */
#include "importer/stack/stack_messages.h"

#include <algorithm>

#include "common/files/paths.h"
#include "common/files/project_settle.h"
#include "common/language/localize.h"
#include "common/language/system_reasons.h"
#include "importer/stack/images/image_reasons.h"
#include "importer/tiff/tiff_reasons.h"

namespace qv {
namespace {

// Each pair joins a key from stack_messages.h to its English text; add_slicebuild_messages
// registers the whole table at once.
constexpr MessagePair kMessages[] = {
    {kProjectExistsText, "A project with the same name already exists."},
    {kOverwriteText, "Do you want to overwrite it?"},
    {kOverwriteQuestion, "A project with the same name already exists. Do you want to overwrite it?"},
    {kImageSizeFailedText, "Image size can not be acquired correctly."},
    {kMemoryFailedText, "Memory allocation failed."},
    {kCtmWriteFailedText, "Failed to write ctm(.ctm) file."},
    {kSysWriteFailedText, "Failed to write system(.sys) file."},
    {kSetWriteFailedText, "Failed to write set(.set) file."},
    {kPaiWriteFailedText, "Failed to write patient(.pai) file."},
    {kProjectWriteFailedText, "The project's files could not be written:"},
    {kImageLimitText, "Number of images to be read exceeds 5000."},
    {kMixedKindsText, "TIF images can not be mixed with BMP and JPEG images. Please remove either from the list."},
    {kImageLoadFailedText, "Failed to read the image file."},
    {kValuesTooWideText, "The values of the signed and unsigned TIFF images do not fit in one 16-bit range."},
    {kPassedOverText, "The project was built. Images that could not be read: %1 (reasons: %2)."},
    {kPassedOverSliceText, "The slices of these images hold the value %1."},
    {kPassedOverShiftedSliceText,
     "The slices of these images hold the value %1, to which the grayscale adjustment moved 0."},
    {kPassedOverListText, "The images and their reasons are listed in this file:"},
    {kPassedOverListNotWrittenText, "The list of the images and their reasons could not be written to a file:"},
    {kPassedOverNotToldText,
     "The project was built, but some images could not be read; memory allocation failed before they could be "
     "listed."},
    {kImageNameNotConvertedText, "The file name of the first image cannot be converted to CP932."},
    {kPatientNameNotConvertedText, "The patient name cannot be converted to CP932."},
    {kNoConverterText, "This system has no conversion from UTF-8 to CP932."},
    {kPathTooLongText, "The path is too long."},
    {kNotANumberText, "'%1' is not a number."},
};

// The images passed over for one reason, in list order.
struct ReasonGroup {
  Reason reason;
  std::vector<int> indices;
};

// The images passed over, by reason, the reasons in the order of their
// first image.
std::vector<ReasonGroup> by_reason(std::span<const PassedOverImage> passed_over) {
  std::vector<ReasonGroup> groups;
  for (const PassedOverImage& image : passed_over) {
    const auto same = [&image](const ReasonGroup& group) { return group.reason == image.reason; };
    // A linear search over the groups found so far; there is one group per distinct reason, so the
    // list stays short.
    auto group = std::find_if(groups.begin(), groups.end(), same);
    // A new reason goes at the end, so the groups keep the order of each reason's first image. For
    // example, reasons A, B, A at indices 2, 5, 7 give A:{2, 7} and then B:{5}.
    if (group == groups.end()) group = groups.insert(groups.end(), {image.reason, {}});
    group->indices.push_back(image.index);
  }
  return groups;
}

}  // namespace

void add_slicebuild_messages(Localize& localize) {
  localize.AddMessages(kMessages);
  localize.AddMessages(image_reason_messages());
  localize.AddMessages(tiff_reason_messages());
  add_system_reason_messages(localize);
  localize.AddMessages(kProjectSettleMessages);
}

std::string image_failure_text(const Localize& localize, const std::string& path, const Reason& reason) {
  // A memory failure shows the memory message alone, with no file name or decoder reason.
  if (is_memory_reason(reason)) return localize.Translate(kMemoryFailedText);
  std::string name;
  get_file_name(path, name);
  return localize.Translate(kImageLoadFailedText) + "\n" + name + "\n" + translate_reason(localize, reason);
}

std::string passed_over_summary(const Localize& localize, std::span<const PassedOverImage> passed_over,
                                int32_t slice_value) {
  // "%1" is the count of images and "%2" the count of distinct reasons; three images over two
  // reasons give 3 and 2.
  const Reason count{kPassedOverText,
                     {static_cast<int64_t>(passed_over.size()), static_cast<int64_t>(by_reason(passed_over).size())}};
  // A slice value of 0 means no grey-level shift moved the empty slices, so the plain text is
  // used; any other value takes the shifted text.
  const Reason slice{slice_value == 0 ? kPassedOverSliceText : kPassedOverShiftedSliceText, {slice_value}};
  return translate_reason(localize, count) + "\n" + translate_reason(localize, slice);
}

std::string passed_over_list(const Localize& localize, const std::vector<std::string>& paths,
                             std::span<const PassedOverImage> passed_over) {
  std::string list;
  for (const ReasonGroup& group : by_reason(passed_over)) {
    // Each reason is a heading ending in a colon, and its images follow under it, indented by two
    // spaces.
    list += translate_reason(localize, group.reason) + ":\n";
    for (const int index : group.indices) {
      std::string name;
      // Each index comes from passed_over and must be a valid position in `paths`; it is not
      // checked here.
      get_file_name(paths[static_cast<std::size_t>(index)], name);
      list += "  " + name + "\n";
    }
  }
  return list;
}

}  // namespace qv
