// BMP slice images through Qt's BMP reader (QtGui, no display needed),
// handed on as rows from the top of blue, green, red and an unused byte per
// pixel, whatever the file's own bit depth and row order.
#pragma once

#include <string>

#include "importer/stack/images/decoded_image.h"

namespace qv {

// Decodes the BMP file at `path` into `sink`. False with Qt's `reason` when
// the file cannot be read as a BMP image, or memory runs out.
bool decode_bmp_file(const std::string& path, RowSink& sink, std::string& reason);

}  // namespace qv
