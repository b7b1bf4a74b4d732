// Merging three voxel-mask files of one size by a vote per voxel.
#pragma once

#include <cstdint>
#include <string>

namespace qv {

// Sets each voxel of the output that at least the needed number of the three
// inputs set: mode 0 one (union), mode 1 two (majority), mode 2 three
// (intersection). The inputs must agree in every size and in the header
// value. The output file gets the first input's header and coordinates and
// the merged bits (atomic replace, so it may be one of the inputs); the
// merged bits also go to out_bits (row_bytes rows slices bytes, the
// caller's). The unused low bits of each row's last byte are 0.
// Result: 1 merged; -1 another mode, a null out_bits, an input that cannot
// be read, that disagrees or that is short, or a failed write (the output
// file is then as it was; out_bits may hold a part of the merge).
int merge_xyz_files(const std::string& first, const std::string& second, const std::string& third, int mode,
                    const std::string& output, uint8_t* out_bits);

}  // namespace qv
