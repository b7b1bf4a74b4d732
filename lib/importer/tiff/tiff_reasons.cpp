/*
 * Pairs each refusal key of tiff_reasons.h with its English message, where "%1" and "%2" take the
 * reason's numbers in the order the key's comment gives, and hands the whole table out as a span.
 */
#include "importer/tiff/tiff_reasons.h"

namespace qv {
namespace {

// A constexpr array at namespace scope lives for the whole program, so the span returned below
// never dangles; each entry is keyed on the same string_view constant that the reader stores in
// its Reason.
constexpr MessagePair kMessages[] = {
    {kTiffPathReason, "the path is too short for a TIFF file"},
    {kNotTiffReason, "not a TIFF file"},
    {kTiffDirectoryReason, "the TIFF directory cannot be read"},
    {kTiffTagTypeReason, "tag %1 of field type %2 cannot be read"},
    {kTiffIncompleteReason, "no image size of at least 1 x 1, no strips or no photometric interpretation"},
    {kTiffTooManyPixelsReason, "the TIFF image has more than %1 pixels"},
    {kTiffLargerThanFileReason, "the image is larger than its file can hold"},
    {kTiffPlanesReason, "samples in separate planes cannot be read"},
    {kTiffFloatSamplesReason, "floating-point samples cannot be read"},
    {kTiffSampleFormatReason, "sample format %1 cannot be read"},
    {kTiffSignedSamplesReason, "signed samples are read in 8- and 16-bit grey images only"},
    {kTiffPhotometricReason, "images of photometric interpretation %1 cannot be read"},
    {kTiffSamplesReason, "pixels of %1 x %2-bit samples cannot be read"},
    {kTiffBitsCountReason, "tag 258 holds %1 bits-per-sample values for %2 samples a pixel"},
    {kTiffMixedBitsReason, "pixels of %1-bit and %2-bit samples together cannot be read"},
    {kTiffNoCompressionReason, "the TIFF directory gives no compression"},
    {kTiffCompressionReason, "compression %1 cannot be read"},
    {kTiffColourMapTypeReason, "a colour map of field type %1 cannot be read"},
    {kTiffNoColourMapReason, "a 4-bit palette image without a colour map"},
    {kTiffColourMapCountReason, "a colour map of %1 values where %2 are needed"},
    {kTiffColourMapCutReason, "the file ends inside the colour map"},
};

}  // namespace

// The array converts to a span of its full extent, all 21 pairs, without being copied.
std::span<const MessagePair> tiff_reason_messages() { return kMessages; }

}  // namespace qv
