// The image importer's message texts. Every text is the Japanese key of its
// English twin (Localize), registered when the language is English.
#pragma once

#include <string>
#include <string_view>

#include "common/language/reason.h"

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
inline constexpr std::string_view kImageLimitText = "読み込み画像数が５０００を超えました";
inline constexpr std::string_view kMixedKindsText =
    "TIF画像はBMP,JPEG画像と混在できません。どちらかをリストから削除してください";
// Shown untranslated when a projection of the volume fails: the name of the
// routine that makes them.
inline constexpr std::string_view kProjectionFailedText = "KTvols_slice_volume2img";
// A BMP or JPEG image that does not load: followed by its file name and the
// decoder's reason.
inline constexpr std::string_view kImageLoadFailedText = "画像ファイルを読み込めませんでした";
// TIFFs of signed and unsigned samples whose values one 16-bit volume cannot
// hold in their order: followed by the images holding the lowest and the
// highest value, each with its value.
inline constexpr std::string_view kValuesTooWideText =
    "符号付きと符号なしのTIFF画像の値が16ビットの範囲に収まりません";
// A path longer than the suite's path buffers is refused, never cut.
inline constexpr std::string_view kPathTooLongText = "パスが長すぎます";
// A number edit whose text is not a number: "%1" stands for the text.
inline constexpr std::string_view kNotANumberText = "「%1」は数値ではありません";

// Registers the English twin of every text above (the projection failure
// excepted: it is never translated), of every reason of the image decoders
// (image_reasons.h), of the system's reasons and of the texts of a project
// whose files cannot be settled (common/files/project_settle.h).
void add_slicebuild_messages(Localize& localize);

// What the user sees when the image at `path` does not load, in the
// language of `localize`: the load failure, the file's name and the
// decoder's reason, one a line; or, when memory ran out reading it, the
// memory message alone.
std::string image_failure_text(const Localize& localize, const std::string& path, const Reason& reason);

}  // namespace qv
