// The texts the image-list form shows: numbers with five decimals, the list
// items with their slice positions and the image size.
#pragma once

#include <cstdint>
#include <string>

namespace qv {

// `value` with exactly five decimals and at least one digit before the point
// ("#0.00000"), rounded half away from zero on its exact decimal value: 1/64
// (0.015625) gives "0.01563". A negative value that rounds to zero shows
// without its sign.
std::string fixed5_text(double value);

// A list item: the file name of `path` without its folder, two blanks,
// "pos=" and `index` x `slice_distance` with five decimals.
std::string image_item_text(const std::string& path, int index, double slice_distance);

// "<width> x <height> x <count>", as 512 x 512 x 120.
std::string image_size_text(int32_t width, int32_t height, int32_t count);

}  // namespace qv
