// The solver end codes and the outcome texts that both runners show for
// them: the batch runner's result lines ("NO.%d (%s) %s ...") and the remote
// client's whole status texts. Texts are Japanese keys translated through
// Localize; the English twins are registered by the add_*_messages calls.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace qv {

class Localize;

// Head texts of the batch runner's result lines.
inline constexpr std::string_view kAnalysisSucceededText = "解析・正常終了";
inline constexpr std::string_view kAnalysisFailedText = "解析・異常終了";
inline constexpr std::string_view kAnalysisRerunText =
    "解析・プログラム処理中(破壊進行初期で計算不能のため再実行)";
inline constexpr std::string_view kMeshSucceededText = "メッシュ生成・正常終了";
inline constexpr std::string_view kMeshFailedText = "メッシュ生成・異常終了";

// End codes with a meaning of their own.
inline constexpr int32_t kEndCodeStopped = -100;     // set by a runner when the user stopped
inline constexpr int32_t kEndCodeFirstStepA = -9000;  // failed in the first step
inline constexpr int32_t kEndCodeFirstStepB = -9001;  // below this: re-run the analysis

enum class EndKind { kSuccess, kFailure, kRerun };

// One cell of the end-code table: the kind of outcome, the code shown after
// "code:" (0 for none) and the Japanese key of the detail text (empty for
// none).
struct EndCodeEntry {
  EndKind kind = EndKind::kSuccess;
  int32_t code = 0;
  std::string_view detail;
};

// The end-code table: the cell for end code `end_code` (S) in the success
// column when `result_flag` (R) is 1, else in the failure column. -9000 and
// -9001 are failures with code 6, lower codes re-runs, and 0 and above plain
// successes in both columns (whether S >= 0 without R = 1 ends a step at
// all is the caller's decision).
EndCodeEntry lookup_end_code(int32_t end_code, int32_t result_flag);

// The local time as the result lines show it: "yyyy/mm/dd hh:nn:ss".
std::string log_time_text(const std::tm& local);

// The batch runner's result line of an ended analysis step: project number
// `number` (project_counter + 1), the time text and the translated head and
// detail texts, e.g. "NO.2 (2024/01/31 09:05:00) Analysis failed. (code:4
// Constraint condition is unstable)". The frame is never translated.
std::string analysis_result_line(int32_t number, std::string_view time_text,
                                 const EndCodeEntry& entry, const Localize& localize);

// The batch runner's result line of an ended mesh step.
std::string mesh_result_line(int32_t number, std::string_view time_text, bool succeeded,
                             const Localize& localize);

// The remote client's whole status text (a Japanese key) for a cell, e.g.
// "異常終了(code:4 拘束条件が不安定です)".
std::string_view remote_outcome_key(const EndCodeEntry& entry);

// Register the English twins of every text above: the batch runner's heads
// and details, and the remote client's whole texts. Each program registers
// only its own set (their English wordings differ in places).
void add_batch_end_code_messages(Localize& localize);
void add_remote_end_code_messages(Localize& localize);

}  // namespace qv
