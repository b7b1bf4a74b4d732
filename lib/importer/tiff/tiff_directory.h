// The header and first image file directory of a TIFF file.
#pragma once

#include <cstdint>
#include <cstdio>

#include "common/language/reason.h"
#include "importer/tiff/tiff_data.h"

namespace qv {

// Sets the record's starting values: photometric, width, height and
// compression -1, orientation, fill order, planar configuration and sample
// format 1, everything else 0 and no arrays.
void init_tiff_data(TiffData& tiff);

// Reads the byte order mark, the version (not checked) and the first
// directory of the open `file` (`file_bytes` long) into a record that
// init_tiff_data started. Single-valued tags take their first value, as the
// file holds it; tag 258 keeps its first 7 values, a single one standing for
// every sample of the count that tag 277 gives (or, without tag 277, the
// samples are as many as tag 258 has values); 273 and 279 each get a new
// zeroed array of their value count; 320 is marked present and keeps its
// type (whatever it is), count and value field; 339 gives the first of its
// values that is not 1. The tags it takes values of must be SHORT or LONG.
// strip_count ends as the smaller count of the two arrays when both are
// there.
// Result: 1 read; -1 no "II" or "MM", a short read, a tag it takes of
// another field type, a negative value count, values reaching past the end
// of the file, or a tag 258 of no values, or of fewer than the samples but
// more than one (the arrays it allocated are freed, and `reason` says why:
// tiff_reasons.h). Throws std::bad_alloc when memory runs out; the arrays it
// made are then in the record, for free_tiff_data.
int read_tiff_directory(std::FILE* file, int64_t file_bytes, TiffData& tiff, Reason& reason);

}  // namespace qv
