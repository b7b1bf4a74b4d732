/*
 * Maps a solver end code S and result flag R to one cell of the end-code table, then turns that
 * cell into text. lookup_end_code picks the cell from kRows or from the ranges around it.
 * analysis_result_line and mesh_result_line build the batch runner's lines from it, and
 * remote_outcome_key finds the remote client's whole text for the same cell. All texts are
 * Japanese keys, and their English twins reach Localize only when a program calls the matching
 * add_*_messages function.
 */
#include "common/programs/end_codes.h"

#include <cstdio>

#include "common/language/localize.h"

namespace qv {
namespace {

// Detail texts of the batch runner's lines.
constexpr std::string_view kFirstStepText = "最初のステップで計算不能";
constexpr std::string_view kInputErrorText = "入力データエラー";
constexpr std::string_view kElementShapeText = "要素形状が解析に適しません";
constexpr std::string_view kConstraintText = "拘束条件が不安定です";
constexpr std::string_view kMemoryStoppedText = "メモリ不足により中断しました";
constexpr std::string_view kMemoryRefusedText = "メモリ不足により実行できません";
constexpr std::string_view kEarlyStepText = "初期で解析不能になりました";
constexpr std::string_view kCgMethodText = "ＣＧ法で解が得られませんでした";
constexpr std::string_view kNonlinearText = "非線形の繰返し計算が未収束でした";
constexpr std::string_view kPartialResultsText = "中止までの途中結果です";
constexpr std::string_view kStopButtonText = "中止ボタンにより強制終了しました";

// Pairs every head and detail key that the batch result lines pass to Translate (5 heads, 11
// details) with the English text that add_batch_end_code_messages registers.
constexpr MessagePair kBatchMessages[] = {
    {kAnalysisSucceededText, "Analysis successful."},
    {kAnalysisFailedText, "Analysis failed."},
    {kAnalysisRerunText,
     "Analysis is running (recalculate because of failed to calculate on early step of fracture beginning)"},
    {kMeshSucceededText, "Meshing successful."},
    {kMeshFailedText, "Meshing failed."},
    {kFirstStepText, "Failed to calculate in first step"},
    {kInputErrorText, "Input data error"},
    {kElementShapeText, "Element shape is not suitable for analysis"},
    {kConstraintText, "Constraint condition is unstable"},
    {kMemoryStoppedText, "Interruption due to memory shortage"},
    {kMemoryRefusedText, "Analysis cannot be executed due to insufficient memory"},
    {kEarlyStepText, "Failed to calculate on early step"},
    {kCgMethodText, "CG method could not get an answer"},
    {kNonlinearText, "Nonlinear analysis was unconvergence"},
    {kPartialResultsText, "Results until discontinued"},
    {kStopButtonText, "Forced termination by stop button"},
};

// The rows with codes of their own; every other end code below 0 and above
// -9000 is a plain success or a plain failure.
struct EndCodeRow {
  int32_t end_code;
  EndCodeEntry success;  // R = 1
  EndCodeEntry failure;  // R other than 1
};

constexpr EndKind kOk = EndKind::kSuccess;
constexpr EndKind kFail = EndKind::kFailure;

// A cell with code 0, as in the success column of -2, -6 and -7, shows no code at all. S = -4 with
// R = 1 gives success code 4 with no detail, so its line ends "(code:4)".
constexpr EndCodeRow kRows[] = {
    {-2, {kOk, 0, {}}, {kFail, 2, kInputErrorText}},
    {-3, {kOk, 3, {}}, {kFail, 3, kElementShapeText}},
    {-4, {kOk, 4, {}}, {kFail, 4, kConstraintText}},
    {-5, {kOk, 5, kMemoryStoppedText}, {kFail, 5, kMemoryRefusedText}},
    {-6, {kOk, 0, {}}, {kFail, 6, kFirstStepText}},
    {-7, {kOk, 0, {}}, {kFail, 7, kEarlyStepText}},
    {-8, {kOk, 8, {}}, {kFail, 8, kCgMethodText}},
    {-9, {kOk, 9, {}}, {kFail, 9, kNonlinearText}},
    {kEndCodeStopped, {kOk, 100, kPartialResultsText}, {kFail, 100, kStopButtonText}},
};

// The remote client's whole texts, one per cell of the table.
struct RemoteText {
  EndKind kind;
  int32_t code;
  MessagePair text;
};

// Holds one row per (kind, code) pair, and every pair that lookup_end_code can return has a row
// here.
constexpr RemoteText kRemoteTexts[] = {
    {EndKind::kRerun, 0,
     {"処理中(破壊進行初期で計算不能のため再実行)",
      "Running(Recalculate because of failed to calculate on early step of fracture beginning)"}},
    {kOk, 0, {"正常終了", "Successful"}},
    {kOk, 3, {"正常終了(code:3)", "Successful(code:3)"}},
    {kOk, 4, {"正常終了(code:4)", "Successful(code:4)"}},
    {kOk, 5, {"正常終了(code:5 メモリ不足により中断しました)", "Successful(code:5 Interruption due to insufficient memory)"}},
    {kOk, 8, {"正常終了(code:8)", "Successful(code:8)"}},
    {kOk, 9, {"正常終了(code:9)", "Successful(code:9)"}},
    {kOk, 100, {"正常終了(code:100 中止までの途中結果です)", "Successful(code:100 Results until discontinued)"}},
    {kFail, 0, {"異常終了", "Failed"}},
    {kFail, 2, {"異常終了(code:2 入力データエラー)", "Failed(code:2 Input data error)"}},
    {kFail, 3, {"異常終了(code:3 要素形状が解析に適しません)", "Failed(code:3 Element shape is not suitable for analysis)"}},
    {kFail, 4, {"異常終了(code:4 拘束条件が不安定です)", "Failed(code:4 Constraint condition is unstable)"}},
    {kFail, 5, {"異常終了(code:5 メモリ不足により実行できません)", "Failed(code:5 Analysis cannot be executed due to insufficient memory)"}},
    {kFail, 6, {"異常終了(code:6 最初のステップで計算不能)", "Failed(code:6 Failed to calculate in first step)"}},
    {kFail, 7, {"異常終了(code:7 初期で解析不能になりました)", "Failed(code:7 Failed to calculate on early step)"}},
    {kFail, 8, {"異常終了(code:8 ＣＧ法で解が得られませんでした)", "Failed(code:8 CG method could not get an answer)"}},
    {kFail, 9, {"異常終了(code:9 非線形の繰返し計算が未収束でした)", "Failed(code:9 Nonlinear analysis was unconvergence)"}},
    {kFail, 100, {"異常終了(code:100 中止ボタンにより強制終了しました)", "Failed(code:100 Forced termination by stop button)"}},
};

// "NO.%d (%s) %s": the frame every result line starts with.
std::string line_head(int32_t number, std::string_view time_text, std::string_view head) {
  // The frame is built by concatenation and is never passed to Translate; only `head` arrives
  // already translated.
  return "NO." + std::to_string(number) + " (" + std::string(time_text) + ") " + std::string(head);
}

}  // namespace

EndCodeEntry lookup_end_code(int32_t end_code, int32_t result_flag) {
  // This test runs before the rerun test and before kRows, so S = -9001 counts as a failure with
  // code 6 whatever R is.
  if (end_code == kEndCodeFirstStepA || end_code == kEndCodeFirstStepB)
    return {EndKind::kFailure, 6, kFirstStepText};
  // Any code below -9001, e.g. -9500, is a rerun whatever R is.
  if (end_code < kEndCodeFirstStepB) return {EndKind::kRerun, 0, {}};
  const bool success_column = result_flag == 1;
  for (const EndCodeRow& row : kRows)
    if (row.end_code == end_code) return success_column ? row.success : row.failure;
  // No row matched. S = -50 with R = 0 is a plain failure with code 0, while S = -50 with R = 1,
  // or any S >= 0, is a plain success with code 0.
  if (end_code >= 0 || success_column) return {EndKind::kSuccess, 0, {}};
  return {EndKind::kFailure, 0, {}};
}

std::string log_time_text(const std::tm& local) {
  char text[64];
  // The offsets are there because tm_year counts from 1900 and tm_mon counts from 0.
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

std::string analysis_result_line(int32_t number, std::string_view time_text,
                                 const EndCodeEntry& entry, const Localize& localize) {
  // A rerun line carries only the rerun head, with no code or detail, whatever the entry holds.
  if (entry.kind == EndKind::kRerun)
    return line_head(number, time_text, localize.Translate(kAnalysisRerunText));
  const std::string_view head =
      entry.kind == EndKind::kSuccess ? kAnalysisSucceededText : kAnalysisFailedText;
  std::string line = line_head(number, time_text, localize.Translate(head));
  // Code 0 means no suffix, so a plain success or failure reads as the frame and the head alone.
  if (entry.code == 0) return line;
  line += " (code:" + std::to_string(entry.code);
  // The detail goes inside the parentheses after the code and is translated like the head. Success
  // code 5, for example, gives "(code:5 " plus the translated memory-stopped text plus ")".
  if (!entry.detail.empty()) line += " " + localize.Translate(entry.detail);
  return line + ")";
}

std::string mesh_result_line(int32_t number, std::string_view time_text, bool succeeded,
                             const Localize& localize) {
  return line_head(number, time_text,
                   localize.Translate(succeeded ? kMeshSucceededText : kMeshFailedText));
}

// Searches linearly by kind and code only; the entry's detail plays no part in the choice.
std::string_view remote_outcome_key(const EndCodeEntry& entry) {
  for (const RemoteText& row : kRemoteTexts)
    if (row.kind == entry.kind && row.code == entry.code) return row.text.japanese;
  // Every cell of the table has its text; a cell built by hand without one
  // reads by its kind alone.
  return entry.kind == EndKind::kSuccess ? "正常終了" : "異常終了";
}

void add_batch_end_code_messages(Localize& localize) {
  localize.AddMessages(kBatchMessages);
}

void add_remote_end_code_messages(Localize& localize) {
  // Registers the remote whole texts one by one; none of the batch heads or details are registered
  // here.
  for (const RemoteText& row : kRemoteTexts) localize.AddMessage(row.text.japanese, row.text.english);
}

}  // namespace qv
