#include "importer/stack/stack_messages.h"

#include "common/files/paths.h"
#include "common/files/project_settle.h"
#include "common/language/localize.h"
#include "common/language/system_reasons.h"
#include "importer/stack/images/image_reasons.h"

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
    {kPathTooLongText, "The path is too long."},
    {kNotANumberText, "'%1' is not a number."},
};

}  // namespace

void add_slicebuild_messages(Localize& localize) {
  localize.AddMessages(kMessages);
  localize.AddMessages(image_reason_messages());
  add_system_reason_messages(localize);
  localize.AddMessages(kProjectSettleMessages);
}

std::string image_failure_text(const Localize& localize, const std::string& path, const Reason& reason) {
  if (is_memory_reason(reason)) return localize.Translate(kMemoryFailedText);
  std::string name;
  get_file_name(path, name);
  return localize.Translate(kImageLoadFailedText) + "\n" + name + "\n" + translate_reason(localize, reason);
}

}  // namespace qv
