/*
 * Pairs each image reason key with its English message, and tells the two memory shortages from
 * every other reason. image_reason_messages hands out the table as a span over a namespace-scope
 * array, so the span stays valid for the life of the program.
 */
#include "importer/stack/images/image_reasons.h"

namespace qv {
namespace {

// Each English text uses the same %1 and %2 as its key; for kBmpCompressionReason %1 stays the
// compression and %2 the bits a pixel in both texts, whatever order the words put them in.
constexpr MessagePair kMessages[] = {
    {kFileOpenReason, "the file cannot be opened"},
    {kFileReadReason, "the file cannot be read"},
    {kFileMemoryReason, "not enough memory for the file"},
    {kImageMemoryReason, "not enough memory for the image"},
    {kTooManyPixelsReason, "the image has more than %1 pixels"},
    {kImageSizeChangedReason, "the image size changed after the size search (now %1 x %2)"},
    {kNotBmpReason, "not a BMP file"},
    {kBmpHeaderCutReason, "the file ends inside its header"},
    {kBmpHeaderSizeReason, "unsupported header size %1"},
    {kBmpPlanesReason, "unsupported BMP: %1 planes"},
    {kBmpBitDepthReason, "unsupported BMP: %1 bits a pixel"},
    {kBmpCompressionReason, "unsupported BMP: compression %1 at %2 bits a pixel"},
    {kBmpImageSizeReason, "invalid image size %1 x %2"},
    {kBmpColourTableReason, "a colour table of %1 entries"},
    {kBmpFullMaskReason, "a bit mask of all 32 bits"},
    {kBmpPixelsInHeaderReason, "the pixel data at byte %1 overlaps the header, which ends at byte %2"},
    {kBmpRowsCutReason, "the file ends before its last pixel row"},
    {kBmpRunLengthCutReason, "the run-length data ends before the image does"},
    {kNotJpegReason, "not a JPEG file"},
    {kJpegCutReason, "the JPEG data ends before the image does"},
    {kJpegCorruptReason, "the JPEG data is corrupt"},
    {kJpegKindReason, "a kind of JPEG that is not read"},
    {kJpegDimensionReason, "the image is wider or taller than %1 pixels"},
};

}  // namespace

std::span<const MessagePair> image_reason_messages() { return kMessages; }

// Only keys are compared, so a reason's numbers play no part; kTooManyPixelsReason, though also
// about size, is not counted.
bool is_memory_reason(const Reason& reason) {
  return reason.key == kImageMemoryReason || reason.key == kFileMemoryReason;
}

}  // namespace qv
