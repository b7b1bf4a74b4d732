// The TIFF reader of the image importer: the first image of a file, in
// either byte order, uncompressed or LZW, grey (1, 8 or 16 bits; 8 or 16
// also signed), RGB (3 or 4 samples of 8 bits) or palette (4, 8 or 16 bits).
#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "common/language/reason.h"
#include "importer/tiff/tiff_data.h"

namespace qv {

// Reads the first image of the TIFF file at `path` into `tiff`: the
// directory fields, then display values and values for every pixel
// (tiff_data.h), undoing horizontal differencing (predictor 2) of 8- and
// 16-bit samples. Orientation 4 reverses the rows of the display values
// only. Strips that are missing or short leave their pixels zero. The
// caller releases the record with free_tiff_data.
// Result: 1 read; 0 the file cannot be opened; -1 a path of at most one
// character, no "II" or "MM", a short directory, a tag it takes of another
// field type than SHORT or LONG, a width or height below 1 or missing, no
// strip offsets, photometric or compression, bits per sample for neither
// every sample nor one for all, a layout or sample format it does not take,
// a 4- or 8-bit palette without a colour map of 3 x 2^bits SHORT values
// (an 8-bit one without a map, or with a count that is no multiple of 3,
// reads as the grey ramp), a value count beyond the file, more than
// `max_pixels` pixels, an image larger than the file's strips can give, or
// no memory (the record's arrays are then null). `reason` says why the file
// was refused (tiff_reasons.h), and is empty for any other result; memory
// running out is told apart by last_error_number(), ENOMEM exactly then.
// The size is refused before any pixel memory is taken.
int read_tiff_file(const std::string& path, TiffData& tiff, Reason& reason,
                   int64_t max_pixels = std::numeric_limits<int32_t>::max());

// The same, for a caller that needs no reason.
int read_tiff_file(const std::string& path, TiffData& tiff);

}  // namespace qv
