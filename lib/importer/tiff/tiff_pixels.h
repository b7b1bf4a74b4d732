// From the raw samples of a TIFF image to its display values and 16-bit
// values (the layouts in tiff_data.h). Raw images are row-major, each row
// padded to whole bytes; 16-bit samples are in host order.
#pragma once

#include <cstdint>

namespace qv {

// The sample layouts the reader handles. The signed grey kinds hold two's
// complement samples.
enum class TiffPixelKind {
  kGrey1, kGrey8, kGrey16, kSignedGrey8, kSignedGrey16, kRgb3, kRgb4, kPalette4, kPalette8, kPalette16
};

// Bytes of one raw row of `width` pixels: a bit a pixel for kGrey1 and a
// nibble for kPalette4, rounded up to whole bytes.
int64_t tiff_row_bytes(TiffPixelKind kind, int64_t width);

// Undoes horizontal differencing in place: in every row each sample from the
// second pixel on adds the sample of the same component one pixel to the
// left, modulo 2^bits. `samples` components a pixel; bits 8 or 16 (other
// widths are left alone).
void undo_tiff_predictor(uint8_t* raw, int32_t width, int32_t height, int32_t samples, int32_t bits);

// Palette expansion into display values. 4 bits: each byte two pixels, high
// nibble first, through `colour_table`; 8 bits: a byte a pixel through the
// table; 16 bits: each sample a 5-5-5 colour (red bits 10-14, green 5-9,
// blue 0-4), each shifted left by 3 into its byte, byte 0 zero.
// Result: 1 expanded; -1 other bits (nothing written).
int expand_tiff_samples(const uint8_t* raw, const uint32_t colour_table[256], int32_t* display_values,
                        int32_t width, int32_t height, int32_t bits);

// Fills display values and values of width x height pixels from a raw image
// of the kind. Values: grey 1 bit 32767 for a set bit, else 0; grey 8 bits
// sample x 128; grey 16 bits the sample; RGB of 3 samples (R + G + B) x 128 / 3
// truncated; RGB of 4 samples and palettes the sum of the display value's
// four bytes x 32. Signed grey samples give their value likewise (-128 x 128
// up to 127 x 128, and -32768 up to 32767), and are displayed as their
// unsigned twins with the top bit flipped, so that the preview keeps their
// order: the lowest black, the highest white. `colour_table` serves the
// palette kinds only. For the 16-bit grey kinds `raw` may be `values` itself.
void convert_tiff_pixels(TiffPixelKind kind, const uint8_t* raw, const uint32_t colour_table[256], int32_t width,
                         int32_t height, int32_t* display_values, int16_t* values);

}  // namespace qv
