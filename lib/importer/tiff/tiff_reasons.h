// Why the TIFF reader refused a file, each the Japanese key of its English
// twin (Localize): the reasons read_tiff_file gives for -1 (tiff_reader.h).
// "%1" and "%2" stand for the reason's numbers, which are the file's own
// values where a reason quotes the file.
#pragma once

#include <span>
#include <string_view>

#include "common/language/message_pair.h"

namespace qv {

// The file as a whole.
inline constexpr std::string_view kTiffPathReason = "TIFFファイルのパスが短すぎます";
inline constexpr std::string_view kNotTiffReason = "TIFFファイルではありません";
inline constexpr std::string_view kTiffDirectoryReason = "TIFFのディレクトリを読み込めません";
// %1 the tag, %2 its field type.
inline constexpr std::string_view kTiffTagTypeReason = "タグ %1 のフィールド型 %2 は読み込めません";
inline constexpr std::string_view kTiffIncompleteReason =
    "1 x 1 以上の画像サイズ、ストリップ、色の解釈のいずれかがありません";
// %1: the most pixels the reader was given.
inline constexpr std::string_view kTiffTooManyPixelsReason = "TIFF画像のピクセル数が %1 を超えています";
inline constexpr std::string_view kTiffLargerThanFileReason = "画像がファイルに収まる大きさを超えています";

// How the samples are stored.
inline constexpr std::string_view kTiffPlanesReason = "サンプルごとに分かれたプレーンは読み込めません";
inline constexpr std::string_view kTiffFloatSamplesReason = "浮動小数点のサンプルは読み込めません";
inline constexpr std::string_view kTiffSampleFormatReason = "サンプル形式 %1 は読み込めません";
inline constexpr std::string_view kTiffSignedSamplesReason =
    "符号付きのサンプルは8ビットと16ビットのグレー画像でしか読み込めません";
inline constexpr std::string_view kTiffPhotometricReason = "色の解釈 %1 の画像は読み込めません";
// %1 samples a pixel, %2 the bits of the first.
inline constexpr std::string_view kTiffSamplesReason = "%2 ビットのサンプルが1画素 %1 個の画像は読み込めません";
// %1 the values of tag 258, %2 the samples a pixel has.
inline constexpr std::string_view kTiffBitsCountReason = "タグ 258 のビット数の値は %1 個ですが、1画素のサンプルは %2 個です";
// %1 the bits of the first sample, %2 those of the first that differs.
inline constexpr std::string_view kTiffMixedBitsReason = "%1 ビットと %2 ビットのサンプルが混在する画素は読み込めません";
inline constexpr std::string_view kTiffNoCompressionReason = "TIFFのディレクトリに圧縮方式がありません";
inline constexpr std::string_view kTiffCompressionReason = "圧縮方式 %1 は読み込めません";

// The colour map of a palette image.
inline constexpr std::string_view kTiffColourMapTypeReason = "カラーマップのフィールド型 %1 は読み込めません";
inline constexpr std::string_view kTiffNoColourMapReason = "4ビットのパレット画像にカラーマップがありません";
// %1 the values the map holds, %2 those the samples need.
inline constexpr std::string_view kTiffColourMapCountReason = "カラーマップの値が %1 個あります（%2 個必要です）";
inline constexpr std::string_view kTiffColourMapCutReason = "カラーマップの途中でファイルが終わっています";

// Every reason above with its English twin.
std::span<const MessagePair> tiff_reason_messages();

}  // namespace qv
