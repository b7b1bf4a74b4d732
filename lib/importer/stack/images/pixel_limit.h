// The most pixels one slice image may have, whatever its kind. A few bytes
// of a run-length BMP, of an arithmetic-coded JPEG or of an LZW TIFF can
// claim any size, and the memory a read takes follows the size claimed;
// 2^25 pixels (a slice of 64 MB in the volume) is the limit the importer
// has always kept for BMP images.
#pragma once

#include <cstdint>

namespace qv {

inline constexpr int64_t kMaxSlicePixels = int64_t{1} << 25;

}  // namespace qv
