// The preview of a TIFF slice image, from its reader's display values.
#pragma once

#include <string>

#include "slicebuild/preview_image.h"

namespace slicebuild {

// The TIFF at `path` as a 24-bit image: each pixel's blue, green and red
// from bits 24-31, 16-23 and 8-15 of its display value. A null image when
// the reader refuses the file, or it has more pixels than a slice may have
// (which the build skips likewise); failed, with the memory reason, when
// memory runs out in the read (which stops the build likewise) or for the
// picture.
PreviewImage tiff_preview(const std::string& path);

}  // namespace slicebuild
