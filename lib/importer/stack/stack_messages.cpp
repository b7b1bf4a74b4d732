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
    {kImageLimitText, "Number of images to be read exceeds 5000."},
    {kMixedKindsText, "TIF images can not be mixed with BMP and JPEG images. Please remove either from the list."},
    {kImageLoadFailedText, "Failed to read the image file."},
    {kValuesTooWideText, "The values of the signed and unsigned TIFF images do not fit in one 16-bit range."},
    {kPassedOverText, "The project was built. These images could not be read; their slices are 0."},
    {kImageCountText, "%1 images"},
    {kImageNameNotConvertedText, "The file name of the first image cannot be converted to CP932."},
    {kPatientNameNotConvertedText, "The patient name cannot be converted to CP932."},
    {kNoConverterText, "This system has no conversion from UTF-8 to CP932."},
    {kPathTooLongText, "The path is too long."},
    {kNotANumberText, "'%1' is not a number."},
};

}  // namespace

void add_slicebuild_messages(Localize& localize) {
  localize.AddMessages(kMessages);
  localize.AddMessages(image_reason_messages());
  localize.AddMessages(tiff_reason_messages());
  add_system_reason_messages(localize);
  localize.AddMessages(kProjectSettleMessages);
}

std::string image_failure_text(const Localize& localize, const std::string& path, const Reason& reason) {
  if (is_memory_reason(reason)) return localize.Translate(kMemoryFailedText);
  std::string name;
  get_file_name(path, name);
  return localize.Translate(kImageLoadFailedText) + "\n" + name + "\n" + translate_reason(localize, reason);
}

std::vector<std::string> passed_over_texts(const Localize& localize, const std::vector<std::string>& paths,
                                           std::span<const PassedOverImage> passed_over) {
  const auto name_of = [&paths](int index) {
    std::string name;
    get_file_name(paths[static_cast<std::size_t>(index)], name);
    return name;
  };
  std::vector<std::string> lines;
  for (std::size_t first = 0, last = 0; first < passed_over.size(); first = last + 1) {
    last = first;
    while (last + 1 < passed_over.size() && passed_over[last + 1].index == passed_over[last].index + 1 &&
           passed_over[last + 1].reason == passed_over[first].reason)
      ++last;
    std::string line = name_of(passed_over[first].index);
    if (last > first) {
      const Reason count{kImageCountText, {static_cast<int64_t>(last - first + 1)}};
      line += " … " + name_of(passed_over[last].index) + " (" + translate_reason(localize, count) + ")";
    }
    lines.push_back(line + ": " + translate_reason(localize, passed_over[first].reason));
  }
  const std::size_t boxes = (lines.size() + kPassedOverLinesPerBox - 1) / kPassedOverLinesPerBox;
  std::vector<std::string> texts;
  for (std::size_t box = 0; box < boxes; ++box) {
    std::string text = localize.Translate(kPassedOverText);
    if (boxes > 1) text += " (" + std::to_string(box + 1) + "/" + std::to_string(boxes) + ")";
    const std::size_t end = std::min(lines.size(), (box + 1) * kPassedOverLinesPerBox);
    for (std::size_t i = box * kPassedOverLinesPerBox; i < end; ++i) text += "\n" + lines[i];
    texts.push_back(std::move(text));
  }
  return texts;
}

}  // namespace qv
