// The image importer's message texts. Every text is the Japanese key of its
// English twin (Localize), registered when the language is English.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/language/reason.h"
#include "importer/stack/stack_volume.h"

namespace qv {

class Localize;

inline constexpr std::string_view kProjectExistsText = "既に同名のプロジェクトが存在します。";
inline constexpr std::string_view kOverwriteText = "上書きしますか？";
inline constexpr std::string_view kOverwriteQuestion = "既に同名のプロジェクトが存在します。上書きしますか？";
inline constexpr std::string_view kImageSizeFailedText = "画像サイズが正常に取得できません";
inline constexpr std::string_view kMemoryFailedText = "メモリ確保に失敗しました";
inline constexpr std::string_view kCtmWriteFailedText = "ctmファイルの書込みに失敗しました";
inline constexpr std::string_view kSysWriteFailedText = "systemファイルの書込みに失敗しました";
inline constexpr std::string_view kSetWriteFailedText = "setファイルの書込みに失敗しました";
inline constexpr std::string_view kPaiWriteFailedText = "paiファイルの書込みに失敗しました";
// A commit of the new project's files that failed on its journal or on the
// project's folder rather than on one of the files: followed by what failed
// and the system's reason.
inline constexpr std::string_view kProjectWriteFailedText = "プロジェクトのファイルを書き込めませんでした";
inline constexpr std::string_view kImageLimitText = "読み込み画像数が５０００を超えました";
inline constexpr std::string_view kMixedKindsText =
    "TIF画像はBMP,JPEG画像と混在できません。どちらかをリストから削除してください";
// A BMP or JPEG image that does not load: followed by its file name and the
// decoder's reason.
inline constexpr std::string_view kImageLoadFailedText = "画像ファイルを読み込めませんでした";
// TIFFs of signed and unsigned samples whose values one 16-bit volume cannot
// hold in their order: followed by the images holding the lowest and the
// highest value, each with its value.
inline constexpr std::string_view kValuesTooWideText =
    "符号付きと符号なしのTIFF画像の値が16ビットの範囲に収まりません";
// A build that passed over images its reader refused (TIFFs) tells of them
// in one box: how many, for how many reasons ("%1", "%2"), and the value
// "%1" their slices hold, the second text when the grey-level shift moved
// it from 0; then where the list of the images and their reasons was
// written, followed by the file, or that it could not be, followed by the
// file and the system's reason. The list itself opens from the box.
inline constexpr std::string_view kPassedOverText = "プロジェクトを作成しました。読み込めなかった画像: %1 枚（理由 %2 種類）";
inline constexpr std::string_view kPassedOverSliceText = "これらの画像のスライスの値は %1 です";
inline constexpr std::string_view kPassedOverShiftedSliceText =
    "これらの画像のスライスの値は、自動階調調整で0から移った %1 です";
inline constexpr std::string_view kPassedOverListText = "画像とその理由の一覧は次のファイルにあります";
inline constexpr std::string_view kPassedOverListNotWrittenText = "画像とその理由の一覧をファイルに書き込めませんでした";
// Memory ran out as the box above was made, the project in place.
inline constexpr std::string_view kPassedOverNotToldText =
    "プロジェクトを作成しましたが、読み込めなかった画像があります。メモリ確保に失敗したため、その一覧を示せません";
// A user's text the ".pai" stores as CP932 that cannot be converted:
// followed by why (kNoConverterText, or the system's reason).
inline constexpr std::string_view kImageNameNotConvertedText = "最初の画像のファイル名をCP932に変換できません";
inline constexpr std::string_view kPatientNameNotConvertedText = "患者名をCP932に変換できません";
inline constexpr std::string_view kNoConverterText = "このシステムにはUTF-8からCP932への変換がありません";
// A path longer than the suite's path buffers is refused, never cut.
inline constexpr std::string_view kPathTooLongText = "パスが長すぎます";
// A number edit whose text is not a number: "%1" stands for the text.
inline constexpr std::string_view kNotANumberText = "「%1」は数値ではありません";

// Registers the English twin of every text above, of every reason of the
// image decoders (image_reasons.h) and of the TIFF reader
// (importer/tiff/tiff_reasons.h), of the system's reasons and of the texts
// of a project whose files cannot be settled (common/files/project_settle.h).
void add_slicebuild_messages(Localize& localize);

// What the user sees when the image at `path` does not load, in the
// language of `localize`: the load failure, the file's name and the
// decoder's reason, one a line; or, when memory ran out reading it, the
// memory message alone.
std::string image_failure_text(const Localize& localize, const std::string& path, const Reason& reason);

// How many images a build passed over and for how many reasons, and the
// value `slice_value` their slices hold, in the language of `localize`:
// kPassedOverText and the slice text, one a line.
std::string passed_over_summary(const Localize& localize, std::span<const PassedOverImage> passed_over,
                                int32_t slice_value);

// Every image of `paths` that a build passed over, by file name, under its
// reason in the language of `localize`: each reason on a line of its own,
// in the order of its first image, then its images in list order, one a
// line and indented.
std::string passed_over_list(const Localize& localize, const std::vector<std::string>& paths,
                             std::span<const PassedOverImage> passed_over);

}  // namespace qv
