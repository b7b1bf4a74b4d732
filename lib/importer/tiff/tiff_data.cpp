#include "importer/tiff/tiff_data.h"

namespace qv {

void free_tiff_data(TiffData& tiff) {
  // The reader allocates every array with new[].
  delete[] tiff.strip_offsets;
  delete[] tiff.strip_byte_counts;
  delete[] tiff.display_values;
  delete[] tiff.values;
  tiff.strip_offsets = nullptr;
  tiff.strip_byte_counts = nullptr;
  tiff.display_values = nullptr;
  tiff.values = nullptr;
}

}  // namespace qv
