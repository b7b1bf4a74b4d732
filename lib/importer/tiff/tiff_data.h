// The first image of a TIFF file as read_tiff_file (tiff_reader.h) leaves
// it: the directory fields the reader uses and two parallel pixel buffers,
// a packed colour per pixel for the preview and a 16-bit value per pixel for
// the volume.
#pragma once

#include <cstdint>

namespace qv {

// Sample formats of tag 339.
enum TiffSampleFormat : int64_t {
  kTiffUnsignedSamples = 1,
  kTiffSignedSamples = 2,
  kTiffFloatSamples = 3,
  kTiffUndefinedSamples = 4,  // read as unsigned, as TIFF 6.0 bids
};

// A display value packs a colour as bytes: bits 24-31 blue, 16-23 green,
// 8-15 red, 0-7 a fourth byte (the grey value of grey images, the fourth
// sample of 4-sample RGB, 0 otherwise). It is an unsigned pattern held in an
// int32.
//
// The values are signed 16-bit numbers when the samples are (sample format
// kTiffSignedSamples, read from 8- and 16-bit grey images only), else
// unsigned ones held in an int16.
//
// The values of single-valued tags are the file's own, SHORT or LONG (0 to
// 2^32 - 1), held whole in 64 bits, so that a reason quotes what the file
// holds.
//
// The four arrays are allocated (new[]) by read_tiff_file and released by
// free_tiff_data; the caller owns the record.
struct TiffData {
  int32_t byte_order;         // 0 little-endian ("II"), 1 big-endian ("MM")
  int64_t photometric;        // tag 262; -1 until read
  int32_t strip_count;        // strips both offset and byte-count arrays hold
  int32_t total_strip_bytes;  // sum of tag 279's values, at most INT32_MAX
  int64_t orientation;        // tag 274; 1 until read
  int64_t predictor;          // tag 317; 0 until read
  int64_t width;              // tag 256; -1 until read
  int64_t height;             // tag 257; -1 until read
  int32_t pixel_count;        // width x height, once the reader takes the size
  int64_t compression;        // tag 259; -1 until read
  // Samples a pixel: tag 277, or without it the value count of tag 258.
  int64_t samples_per_pixel;
  // Tag 258's first values, one for each sample as far as 7 go, the rest 0;
  // a single value stands for every sample.
  uint32_t bits_per_sample[7];
  uint16_t colormap_type;     // field type of tag 320
  int32_t colormap_count;     // value count of tag 320
  int32_t colormap_offset;    // value field of tag 320
  int32_t* strip_offsets;     // tag 273; a value of 2^31 or more is negative
  int32_t* strip_byte_counts; // tag 279; likewise
  int32_t* display_values;    // [pixel_count], row-major from the first stored row
  int16_t* values;            // [pixel_count], likewise
  // How the samples are stored, which decides whether the reader can take
  // them at all:
  int64_t fill_order;            // tag 266: 2 when the bits of each byte come lowest first; 1 until read
  int64_t planar_configuration;  // tag 284: 2 when each sample has a plane of its own; 1 until read
  int64_t sample_format;         // tag 339: its first value that is not 1 (TiffSampleFormat); 1 until read
  // Whether the directory holds tag 320 at all: colormap_type is the type
  // the file gives it, which may be any number, 0 included.
  bool has_colormap;             // false until read
};

// Frees the four arrays of the record and nulls them. Safe on a record that
// holds none.
void free_tiff_data(TiffData& tiff);

}  // namespace qv
