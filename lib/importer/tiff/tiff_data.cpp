#include "importer/tiff/tiff_data.h"

#include <cstdlib>

namespace qv {

void free_tiff_data(TiffData& tiff) {
  // The reader allocates every array with calloc.
  std::free(tiff.strip_offsets);
  std::free(tiff.strip_byte_counts);
  std::free(tiff.display_values);
  std::free(tiff.values);
  tiff.strip_offsets = nullptr;
  tiff.strip_byte_counts = nullptr;
  tiff.display_values = nullptr;
  tiff.values = nullptr;
}

}  // namespace qv
