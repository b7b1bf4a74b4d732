/*
 * Checks the end-code table, which turns a pair of end code and result flag into an entry that
 * both the batch runner and the remote client format. Each row is looked up once, and that one
 * entry must give the batch log line in Japanese and English and the remote client's outcome text
 * in both languages. The Japanese side uses an empty Localize, so every key shows as written; the
 * English side first registers either the batch or the remote messages. Further tests drive the
 * lookup from raw child output through parse_progress_line and derive_progress_outcome, and check
 * the mesh lines and the log's time text.
 */
#include "common/programs/end_codes.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "common/language/localize.h"
#include "common/programs/progress_line.h"

namespace qv {
namespace {

// The time text placed inside each frame; it is also the exact text that log_time_text must give
// for the tm built in MeshLinesAndTheTimeText, so both tests share one value.
constexpr char kTime[] = "2024/01/31 09:05:07";
// Run number written after "NO."; it has to agree with the literal "NO.2" in the frame built by
// the parameterized test.
constexpr int32_t kNumber = 2;

// One table row: the two inputs to lookup_end_code and the four texts its single entry must
// produce.
struct EndCodeCase {
  int32_t end_code;  // S
  // For codes of zero and above the rows expect success whatever the flag (see the rows for 1 with
  // 0 and INT_MAX with 2); for codes from -1 down to -8999 they expect success only when the flag
  // is 1.
  int32_t result_flag;  // R
  // The batch runner's line after "NO.2 (time) ", Japanese then English.
  std::string batch_japanese;
  std::string batch_english;
  // The remote client's whole text, Japanese then English.
  std::string remote_japanese;
  std::string remote_english;
};

// Lets gtest name a failing row by its two inputs in the test output instead of printing the
// struct's raw bytes.
void PrintTo(const EndCodeCase& c, std::ostream* os) { *os << "S=" << c.end_code << " R=" << c.result_flag; }

// A fresh fixture per row, so each row gets three Localize tables with nothing left over from
// earlier rows.
class EndCodeTableTest : public testing::TestWithParam<EndCodeCase> {
 protected:
  // The batch and remote English go into separate tables because the two programs word some
  // English differently, as the -5 success row shows.
  EndCodeTableTest() {
    add_batch_end_code_messages(batch_english_);
    add_remote_end_code_messages(remote_english_);
  }
  Localize japanese_;  // nothing registered: every key shows as it is
  Localize batch_english_;
  Localize remote_english_;
};

TEST_P(EndCodeTableTest, GivesTheOutcomeTextsOfBothProgramsInBothLanguages) {
  const EndCodeCase& c = GetParam();
  // The entry is looked up once and fed to both programs' formatters, so the row proves one table
  // serves both.
  const EndCodeEntry entry = lookup_end_code(c.end_code, c.result_flag);
  // Every batch line starts with this frame; each row holds only the text after it.
  const std::string frame = "NO.2 (" + std::string(kTime) + ") ";
  EXPECT_EQ(analysis_result_line(kNumber, kTime, entry, japanese_), frame + c.batch_japanese);
  EXPECT_EQ(analysis_result_line(kNumber, kTime, entry, batch_english_), frame + c.batch_english);
  // The remote key is the Japanese text itself, so no table is consulted for the Japanese side.
  EXPECT_EQ(remote_outcome_key(entry), c.remote_japanese);
  // The remote English is found by translating that Japanese key.
  EXPECT_EQ(remote_english_.Translate(remote_outcome_key(entry)), c.remote_english);
}

// Batch base texts; a code suffix follows them after a single space, as success_code builds it.
const char kOkJ[] = "解析・正常終了";
const char kOkE[] = "Analysis successful.";
const char kNgJ[] = "解析・異常終了";
const char kNgE[] = "Analysis failed.";

// Row whose outcome carries no code suffix in either program.
EndCodeCase plain_success(int32_t s, int32_t r) {
  return {s, r, kOkJ, kOkE, "正常終了", "Successful"};
}
EndCodeCase plain_failure(int32_t s, int32_t r) {
  return {s, r, kNgJ, kNgE, "異常終了", "Failed"};
}
// Success row with a code suffix: the batch text puts a space before "(code:", the remote text
// does not, and the flag is fixed at 1.
EndCodeCase success_code(int32_t s, const std::string& code) {
  return {s, 1, std::string(kOkJ) + " (code:" + code + ")", std::string(kOkE) + " (code:" + code + ")",
          "正常終了(code:" + code + ")", "Successful(code:" + code + ")"};
}

// Rows cover both flags for each coded failure, the plain codes at and above zero, the edges
// -8999, -9000 and -9001 (where a flag of 1 still gives the code 6 failure), and -9002 through
// INT_MIN, which give the running text.
INSTANTIATE_TEST_SUITE_P(
    Rows, EndCodeTableTest,
    testing::Values(
        plain_success(1, 1), plain_success(1, 0), plain_success(0, 0), plain_success(INT_MAX, 2),
        plain_success(-1, 1), plain_failure(-1, 0), plain_failure(-1, 2),
        plain_success(-2, 1),
        EndCodeCase{-2, 0, "解析・異常終了 (code:2 入力データエラー)", "Analysis failed. (code:2 Input data error)",
                    "異常終了(code:2 入力データエラー)", "Failed(code:2 Input data error)"},
        success_code(-3, "3"),
        EndCodeCase{-3, 0, "解析・異常終了 (code:3 要素形状が解析に適しません)",
                    "Analysis failed. (code:3 Element shape is not suitable for analysis)",
                    "異常終了(code:3 要素形状が解析に適しません)",
                    "Failed(code:3 Element shape is not suitable for analysis)"},
        // R must be 1 exactly: result kinds 2 and 3 of the remote server are failures.
        EndCodeCase{-3, 3, "解析・異常終了 (code:3 要素形状が解析に適しません)",
                    "Analysis failed. (code:3 Element shape is not suitable for analysis)",
                    "異常終了(code:3 要素形状が解析に適しません)",
                    "Failed(code:3 Element shape is not suitable for analysis)"},
        success_code(-4, "4"),
        EndCodeCase{-4, 0, "解析・異常終了 (code:4 拘束条件が不安定です)",
                    "Analysis failed. (code:4 Constraint condition is unstable)",
                    "異常終了(code:4 拘束条件が不安定です)", "Failed(code:4 Constraint condition is unstable)"},
        // The two programs word the English of this one differently.
        EndCodeCase{-5, 1, "解析・正常終了 (code:5 メモリ不足により中断しました)",
                    "Analysis successful. (code:5 Interruption due to memory shortage)",
                    "正常終了(code:5 メモリ不足により中断しました)",
                    "Successful(code:5 Interruption due to insufficient memory)"},
        EndCodeCase{-5, 0, "解析・異常終了 (code:5 メモリ不足により実行できません)",
                    "Analysis failed. (code:5 Analysis cannot be executed due to insufficient memory)",
                    "異常終了(code:5 メモリ不足により実行できません)",
                    "Failed(code:5 Analysis cannot be executed due to insufficient memory)"},
        plain_success(-6, 1),
        EndCodeCase{-6, 0, "解析・異常終了 (code:6 最初のステップで計算不能)",
                    "Analysis failed. (code:6 Failed to calculate in first step)",
                    "異常終了(code:6 最初のステップで計算不能)", "Failed(code:6 Failed to calculate in first step)"},
        plain_success(-7, 1),
        EndCodeCase{-7, 0, "解析・異常終了 (code:7 初期で解析不能になりました)",
                    "Analysis failed. (code:7 Failed to calculate on early step)",
                    "異常終了(code:7 初期で解析不能になりました)", "Failed(code:7 Failed to calculate on early step)"},
        success_code(-8, "8"),
        EndCodeCase{-8, 0, "解析・異常終了 (code:8 ＣＧ法で解が得られませんでした)",
                    "Analysis failed. (code:8 CG method could not get an answer)",
                    "異常終了(code:8 ＣＧ法で解が得られませんでした)", "Failed(code:8 CG method could not get an answer)"},
        success_code(-9, "9"),
        EndCodeCase{-9, 0, "解析・異常終了 (code:9 非線形の繰返し計算が未収束でした)",
                    "Analysis failed. (code:9 Nonlinear analysis was unconvergence)",
                    "異常終了(code:9 非線形の繰返し計算が未収束でした)",
                    "Failed(code:9 Nonlinear analysis was unconvergence)"},
        plain_success(-10, 1), plain_failure(-10, 0),
        EndCodeCase{-100, 1, "解析・正常終了 (code:100 中止までの途中結果です)",
                    "Analysis successful. (code:100 Results until discontinued)",
                    "正常終了(code:100 中止までの途中結果です)", "Successful(code:100 Results until discontinued)"},
        EndCodeCase{-100, 0, "解析・異常終了 (code:100 中止ボタンにより強制終了しました)",
                    "Analysis failed. (code:100 Forced termination by stop button)",
                    "異常終了(code:100 中止ボタンにより強制終了しました)",
                    "Failed(code:100 Forced termination by stop button)"},
        plain_success(-8999, 1), plain_failure(-8999, 0),
        EndCodeCase{-9000, 1, "解析・異常終了 (code:6 最初のステップで計算不能)",
                    "Analysis failed. (code:6 Failed to calculate in first step)",
                    "異常終了(code:6 最初のステップで計算不能)", "Failed(code:6 Failed to calculate in first step)"},
        EndCodeCase{-9001, 0, "解析・異常終了 (code:6 最初のステップで計算不能)",
                    "Analysis failed. (code:6 Failed to calculate in first step)",
                    "異常終了(code:6 最初のステップで計算不能)", "Failed(code:6 Failed to calculate in first step)"},
        EndCodeCase{-9002, 1, "解析・プログラム処理中(破壊進行初期で計算不能のため再実行)",
                    "Analysis is running (recalculate because of failed to calculate on early step of fracture beginning)",
                    "処理中(破壊進行初期で計算不能のため再実行)",
                    "Running(Recalculate because of failed to calculate on early step of fracture beginning)"},
        EndCodeCase{INT_MIN, 0, "解析・プログラム処理中(破壊進行初期で計算不能のため再実行)",
                    "Analysis is running (recalculate because of failed to calculate on early step of fracture beginning)",
                    "処理中(破壊進行初期で計算不能のため再実行)",
                    "Running(Recalculate because of failed to calculate on early step of fracture beginning)"}));

// From the child's output to the line in the log, as the runners go.
TEST(EndCodeTable, ProgressOutputEndsInTheOutcomeLine) {
  // Only the batch English is needed, since the check goes through the batch runner's formatter
  // alone.
  Localize english;
  add_batch_end_code_messages(english);
  // Each case pairs raw child output with the English log line expected; the second has no line
  // end, and the last has a code below INT_MIN that must give the same line as the INT_MIN row.
  const struct {
    const char* output;
    const char* line;
  } cases[] = {
      {"##$$ExSv proc 40 0\n##$$ExSv end -3 1\n", "NO.2 (t) Analysis successful. (code:3)"},
      {"##$$ExCommon end -1 0", "NO.2 (t) Analysis failed."},
      {"##$$ExSv end -9001 0\n", "NO.2 (t) Analysis failed. (code:6 Failed to calculate in first step)"},
      {"##$$ExSv end -2147483649 0\n",
       "NO.2 (t) Analysis is running (recalculate because of failed to calculate on early step of fracture beginning)"},
  };
  for (const auto& c : cases) {
    ProgressLineData line;
    // ASSERT ends the whole test on a parse failure, since no outcome could be derived from a line
    // that did not parse.
    ASSERT_TRUE(parse_progress_line(c.output, line)) << c.output;
    // The parsed line becomes an end code and flag; for "end -3 1" these are -3 and 1, which the
    // table turns into the code:3 success line.
    const ProgressOutcome outcome = derive_progress_outcome(line);
    EXPECT_EQ(analysis_result_line(2, "t", lookup_end_code(outcome.end_code, outcome.result_flag), english), c.line)
        << c.output;
  }
}

TEST(EndCodeTable, MeshLinesAndTheTimeText) {
  Localize japanese, english;
  add_batch_end_code_messages(english);
  // The Japanese lines come from an empty table, so the keys show unchanged.
  EXPECT_EQ(mesh_result_line(1, kTime, true, japanese), "NO.1 (2024/01/31 09:05:07) メッシュ生成・正常終了");
  EXPECT_EQ(mesh_result_line(1, kTime, false, japanese), "NO.1 (2024/01/31 09:05:07) メッシュ生成・異常終了");
  EXPECT_EQ(mesh_result_line(12, kTime, true, english), "NO.12 (2024/01/31 09:05:07) Meshing successful.");
  EXPECT_EQ(mesh_result_line(12, kTime, false, english), "NO.12 (2024/01/31 09:05:07) Meshing failed.");

  // Value-initialized so fields left unset are zero; tm_year counts from 1900 and tm_mon from 0,
  // so these fields describe the same moment as kTime.
  std::tm local{};
  local.tm_year = 2024 - 1900;
  local.tm_mon = 0;
  local.tm_mday = 31;
  local.tm_hour = 9;
  local.tm_min = 5;
  local.tm_sec = 7;
  EXPECT_EQ(log_time_text(local), kTime);
}

}  // namespace
}  // namespace qv
