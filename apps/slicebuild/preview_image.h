// The picture the importer's preview shows for one listed image.
#pragma once

#include <QImage>

#include <string>

#include "common/language/reason.h"

namespace slicebuild {

struct PreviewImage {
  QImage image;         // null when there is nothing to show
  bool failed = false;  // a BMP or JPEG that did not load, or memory ran out; with its reason
  qv::Reason reason;
};

// Loads the image at `path` by the kind its extension names: BMP and JPEG
// through the importer's decoders, TIFF through its reader's display values
// (blue, green, red from bits 24-31, 16-23 and 8-15). A TIFF the reader
// refuses, or a file of no image kind, gives a null image without failure.
// Memory that runs out anywhere on the way, in the read or for the picture
// itself, fails with the memory reason; nothing is thrown.
PreviewImage load_preview_image(const std::string& path);

// The preview when memory runs out: failed, with the memory reason. A
// picture Qt cannot get the memory for comes out as a null image.
PreviewImage preview_without_memory();

}  // namespace slicebuild
