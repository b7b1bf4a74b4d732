// The batch runner's message texts. Every text is the Japanese key of its
// English twin (Localize); the end-code texts of the result lines come from
// common/end_codes.h.
#pragma once

#include <string_view>

namespace qv {
class Localize;
}

namespace jobdeck {

// Queue form.
inline constexpr std::string_view kInputNameText = "入力プロジェクト名 :";
inline constexpr std::string_view kCanAddText = "☆☆　プロジェクトリストに追加できます　☆☆";
inline constexpr std::string_view kCannotAddLineText = "■■　追加できないプロジェクトです　■■";
inline constexpr std::string_view kStopRunningQuestion = "現在実行中です。強制終了しますか？";
inline constexpr std::string_view kNoSysFileText = "プロジェクトファイル(.sys)が存在しません";
inline constexpr std::string_view kCannotAddText = "追加できないプロジェクトです";
inline constexpr std::string_view kReadFailedText = "プロジェクトファイルの読み込みに失敗しました";
inline constexpr std::string_view kOldVersionText =
    "プロジェクトファイル(.sys)が最新バージョンではありません。読み込みに失敗しました";
inline constexpr std::string_view kAlreadyQueuedText = "同プロジェクトが既に存在します";
inline constexpr std::string_view kWrongComponentsText = "プロジェクトファイル構成が適合しませんでした";
inline constexpr std::string_view kKillingStateText = "状態 : 実行プログラム強制終了中";
// A path longer than the suite's path buffers is refused, never cut.
inline constexpr std::string_view kPathTooLongText = "パスが長すぎます";

// Run cycle and step files.
inline constexpr std::string_view kMeshingStateText = "状態 : メッシュ生成プログラム処理中";
inline constexpr std::string_view kAnalysisStateText = "状態 : 解析プログラム処理中";
inline constexpr std::string_view kAnalysisRerunStateText =
    "状態 : 解析プログラム処理中(破壊進行初期で計算不能のため再実行)";
inline constexpr std::string_view kMeshingEndStateText = "状態 : メッシュ生成プログラム終了";
inline constexpr std::string_view kRebuildFailedText = "プロジェクトファイルの再構成に失敗しました";
inline constexpr std::string_view kAnalysisEndStateText = "状態 : 解析プログラム終了";
inline constexpr std::string_view kTidyFailedText = "解析処理後のファイル削除に失敗しました";
inline constexpr std::string_view kAfterRunFailedText = "終了後処理に失敗しました";
// The result log's line for a project whose results were kept beside it,
// followed by the folder.
inline constexpr std::string_view kResultsNotPlacedLogText = "解析結果はプロジェクトに置けず、保管しました : ";
// Results that could not even be kept: where they wait (the work folder
// follows) and when they are taken.
inline constexpr std::string_view kResultsWaitInWorkFolderText =
    "解析結果は次の作業フォルダに残っています。次にプログラムまたは解析を開始するときに取り込みます";
// The outputs of a run whose end the program could not note before it was
// stopped: the project follows, then where its outputs were left.
inline constexpr std::string_view kRunEndNotNotedText =
    "次のプロジェクトの解析がどう終わったかを記録する前に、プログラムが止まりました";
inline constexpr std::string_view kRunOutputsLeftText = "その解析の出力を次のフォルダに残しました";
inline constexpr std::string_view kMesherRunFailedText = "メッシュ生成実行に失敗しました";
inline constexpr std::string_view kMesherInput1FailedText = "メッシャー入力ファイル(1)生成に失敗しました";
inline constexpr std::string_view kMesherInput2FailedText = "メッシャー入力ファイル(2)生成に失敗しました";
inline constexpr std::string_view kSolverInput1FailedText = "ソルバー入力ファイル(1)生成に失敗しました";
inline constexpr std::string_view kSolverInput2FailedText = "ソルバー入力ファイル(2)生成に失敗しました";
inline constexpr std::string_view kSolverRunFailedText = "ソルバー実行に失敗しました";
inline constexpr std::string_view kProcessFailedText = "プロセス生成に失敗しました";
inline constexpr std::string_view kSetReadFailedText = "プロジェクトファイル(.set)の読み込みに失敗しました";
inline constexpr std::string_view kPipeFailedText = "パイプ生成に失敗しました";
inline constexpr std::string_view kHandleReceiveFailedText = "ハンドル受け取りに失敗しました";
inline constexpr std::string_view kHandleCloseFailedText = "ハンドルクローズに失敗しました";
// Added to the process message when the outside program is not where it is
// looked for: its name, then the folder searched.
inline constexpr std::string_view kProgramMissingText = "プログラムが見つかりません : ";
inline constexpr std::string_view kFolderSearchedText = "探したフォルダ : ";

// Registers the English twin of every text above, of the end-code texts, of
// the system's reasons and of the texts of a project whose files cannot be
// settled or whose results were kept (common/files/project_settle.h).
void add_jobdeck_messages(qv::Localize& localize);

}  // namespace jobdeck
