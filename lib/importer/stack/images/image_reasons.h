// Why a slice image was not read: the reasons the importer's BMP and JPEG
// decoders give (reason.h), the memory one that a TIFF read gives too, and
// that of an image whose size changed since the size search, each the
// Japanese key of its English twin. "%1" and "%2" stand for the
// reason's numbers.
#pragma once

#include <span>
#include <string_view>

#include "common/language/message_pair.h"
#include "common/language/reason.h"

namespace qv {

// The file itself (file_bytes.h).
inline constexpr std::string_view kFileOpenReason = "ファイルを開けません";
inline constexpr std::string_view kFileReadReason = "ファイルを読み込めません";
inline constexpr std::string_view kFileMemoryReason = "ファイルのためのメモリが足りません";

// Any kind of image.
inline constexpr std::string_view kImageMemoryReason = "画像のためのメモリが足りません";
// %1: the most pixels a slice image may have.
inline constexpr std::string_view kTooManyPixelsReason = "画像のピクセル数が %1 を超えています";
// An image replaced since the size search: %1 x %2 its size now.
inline constexpr std::string_view kImageSizeChangedReason = "サイズ検索の後で画像サイズが変わりました（今は %1 x %2）";

// BMP headers (bmp_layout.h) and pixel data (bmp_decoder.h, bmp_rle.h).
inline constexpr std::string_view kNotBmpReason = "BMPファイルではありません";
inline constexpr std::string_view kBmpHeaderCutReason = "ヘッダーの途中でファイルが終わっています";
inline constexpr std::string_view kBmpHeaderSizeReason = "対応していないヘッダーサイズです（%1）";
inline constexpr std::string_view kBmpPlanesReason = "対応していないBMPです（プレーン数 %1）";
inline constexpr std::string_view kBmpBitDepthReason = "対応していないBMPです（1ピクセル %1 ビット）";
// %1 the compression, %2 the bits a pixel.
inline constexpr std::string_view kBmpCompressionReason = "対応していないBMPです（1ピクセル %2 ビットで圧縮方式 %1）";
// %1 x %2: the width and height in the header.
inline constexpr std::string_view kBmpImageSizeReason = "画像サイズが正しくありません（%1 x %2）";
inline constexpr std::string_view kBmpColourTableReason = "カラーテーブルの項目数が正しくありません（%1）";
inline constexpr std::string_view kBmpFullMaskReason = "32ビットすべてを使うビットマスクは読み込めません";
// %1 where the pixel data starts, %2 where the header ends.
inline constexpr std::string_view kBmpPixelsInHeaderReason =
    "画素データの位置（%1 バイト目）がヘッダーの終わり（%2 バイト目）より前にあります";
inline constexpr std::string_view kBmpRowsCutReason = "最後の画素行の前でファイルが終わっています";
inline constexpr std::string_view kBmpRunLengthCutReason = "画像の終わりの前でランレングスデータが終わっています";

// JPEG (jpeg_decoder.h): libjpeg's refusals, sorted into these few.
inline constexpr std::string_view kNotJpegReason = "JPEGファイルではありません";
inline constexpr std::string_view kJpegCutReason = "画像の終わりの前でJPEGデータが終わっています";
inline constexpr std::string_view kJpegCorruptReason = "JPEGデータが壊れています";
inline constexpr std::string_view kJpegKindReason = "読み込めない種類のJPEGです";
// %1: libjpeg's largest width or height.
inline constexpr std::string_view kJpegDimensionReason = "画像の幅または高さが %1 ピクセルを超えています";

// Every reason above with its English twin.
std::span<const MessagePair> image_reason_messages();

// True for the reasons that say memory ran out, for the file or the image:
// a build shows its memory message for them.
bool is_memory_reason(const Reason& reason);

}  // namespace qv
