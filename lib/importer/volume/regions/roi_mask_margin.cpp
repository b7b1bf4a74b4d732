/*
 * Builds the margin form of a mask. Coordinates are extended at both ends by the first and last
 * spacing. Slices are copied row by row into a wider output layout, with clear bytes and rows
 * around them.
 */
#include "importer/volume/regions/roi_mask_margin.h"

#include <algorithm>
#include <cstring>

namespace qv {

void extend_coordinates(const double* in, int32_t n, int32_t steps, double step, double* out) {
  const double first = n > 1 ? in[1] - in[0] : 0.0;
  const double last = n > 1 ? in[n - 1] - in[n - 2] : 0.0;
  // For in = 10, 12, ..., with steps 2 and step 0.5, the first two outputs are 10 - 2 * 0.5 * 2 =
  // 8 and then 9.
  for (int32_t k = steps; k >= 1; --k) out[steps - k] = in[0] - k * step * first;
  std::copy(in, in + n, out + steps);
  for (int32_t k = 1; k <= steps; ++k) out[steps + n - 1 + k] = in[n - 1] + k * step * last;
}

void place_roi_slice(const RoiMaskData& in, int32_t from, RoiMaskData& out, int32_t to, bool margin) {
  const std::size_t in_row = static_cast<std::size_t>(in.row_bytes);
  const std::size_t out_row = static_cast<std::size_t>(out.row_bytes);
  const int used = in.nx % 8;
  const uint8_t last_byte_mask = used == 0 ? 0xFF : static_cast<uint8_t>(0xFF00 >> used);
  const std::size_t first_row = margin ? kMarginRows : 0, first_byte = margin ? kMarginColumns / 8 : 0;
  const uint8_t* source = in.bits + static_cast<std::size_t>(from) * in_row * static_cast<std::size_t>(in.mask_rows);
  uint8_t* target = out.bits + static_cast<std::size_t>(to) * out_row * static_cast<std::size_t>(out.mask_rows);
  for (int32_t r = 0; r < in.mask_rows; ++r) {
    // Offsetting by first_row rows and first_byte bytes leaves the margin clear, because the
    // output bits start zeroed.
    uint8_t* row = target + (first_row + static_cast<std::size_t>(r)) * out_row + first_byte;
    std::memcpy(row, source + static_cast<std::size_t>(r) * in_row, in_row);
    row[in_row - 1] &= last_byte_mask;
  }
}

}  // namespace qv
