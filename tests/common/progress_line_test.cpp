/*
 * Tests the parser for tagged progress lines that a child program writes, such as "##$$ExSv end -3
 * 1", and the assembler that gathers them from chunks of child output. parse_progress_line keeps
 * the word, value and flag after the last tag in the text. derive_progress_outcome turns those
 * fields into an end code, a flag and any progress. The assembler parses a line only when its line
 * end arrives or finish is called. take hands each parsed result out once, and the held partial
 * line stays within kMaxHeldLineBytes.
 */
#include "common/programs/progress_line.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "common/programs/progress_line_assembler.h"

namespace qv {
namespace {

using namespace std::string_literals;

// One parse case: the fields expected in the line and the end code; the flag is expected both in
// the line and in the outcome.
struct LineCase {
  const char* name;
  std::string text;
  bool found;
  std::string word;
  int32_t value;
  int32_t result_flag;
  int32_t end_code;  // S
};
// Prints only the name so a failing row is identified without dumping its text.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class ParseProgressLine : public testing::TestWithParam<LineCase> {};

// The output starts as "stale", 7, 7, so a text without a tag must clear it to "", 0, 0, as the
// Empty row shows.
TEST_P(ParseProgressLine, ReadsTheLastTagAndDerivesTheEndCode) {
  const LineCase& c = GetParam();
  ProgressLineData line{"stale", 7, 7};
  EXPECT_EQ(parse_progress_line(c.text, line), c.found);
  EXPECT_EQ(line.word, c.word);
  EXPECT_EQ(line.value, c.value);
  EXPECT_EQ(line.result_flag, c.result_flag);
  const ProgressOutcome outcome = derive_progress_outcome(line);
  EXPECT_EQ(outcome.end_code, c.end_code);
  EXPECT_EQ(outcome.result_flag, c.result_flag) << "R is the line's flag in every case";
}

// Longer than the 63 bytes of a word that the parser keeps.
const std::string kLongWord(70, 'w');

// The rows show these rules. Only the last tag counts, even one with nothing after it. "end" gives
// its code when negative and 1 when zero, positive, missing or unreadable. "proc", "mess" and
// unknown words give 0. Only Sv tags carry a flag. Numbers saturate at the int32 range. NUL bytes
// do not end the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseProgressLine,
    testing::Values(
        LineCase{"EndAfterProc", "##$$ExSv proc 40 0\n##$$ExSv end -3 1\n", true, "end", -3, 1, -3},
        LineCase{"ProcAfterEndStillRuns", "##$$ExSv end 0 1\n##$$ExSv proc 100 0\n", true, "proc", 100, 0, 0},
        LineCase{"ChildEndedText", std::string(kChildEndedText), true, "end", -1, 0, -1},
        LineCase{"NothingReadText", std::string(kNothingReadText), false, "", 0, 0, 0},
        LineCase{"FourCharacters", "##$$", false, "", 0, 0, 0},
        LineCase{"Empty", "", false, "", 0, 0, 0},
        LineCase{"Jp4EndIsSuccess", "##$$ExJp4 end 5\n", true, "end", 5, 0, 1},
        LineCase{"OnlySolverLinesCarryAFlag", "##$$ExJp4 end -2 1\n", true, "end", -2, 0, -2},
        LineCase{"CommonCarriesNoFlag", "##$$ExCommon end 0 1", true, "end", 0, 0, 1},
        LineCase{"GluedTag", "##$$ExSvX end -3 1", true, "end", -3, 1, -3},
        LineCase{"TagInsideALine", "step 12: ##$$ExSv end -4 0 (done)", true, "end", -4, 0, -4},
        LineCase{"MessageHasNoEffect", "##$$ExSv mess 3 1", true, "mess", 3, 1, 0},
        LineCase{"UnknownWord", "##$$ExCommon stop -5", true, "stop", -5, 0, 0},
        LineCase{"ReRun", "##$$ExSv end -9005 0", true, "end", -9005, 0, -9005},
        LineCase{"CrLf", "##$$ExSv proc 55 0\r\n", true, "proc", 55, 0, 0},
        LineCase{"CrAfterWord", "##$$ExCommon end\r\n", true, "end", 0, 0, 1},
        LineCase{"UnreadableCodeReadsAsSuccess", "##$$ExSv end abc 1", true, "end", 0, 0, 1},
        LineCase{"SignWithoutDigits", "##$$ExSv end - 1", true, "end", 0, 0, 1},
        LineCase{"PlusSign", "##$$ExSv end +7 1", true, "end", 7, 1, 1},
        LineCase{"TrailingGarbageAfterDigits", "##$$ExSv end -6x 1", true, "end", -6, 0, -6},
        LineCase{"IntMin", "##$$ExSv end -2147483648 0", true, "end", INT_MIN, 0, INT_MIN},
        LineCase{"IntMaxPlusOneSaturates", "##$$ExSv end 2147483648 1", true, "end", INT_MAX, 1, 1},
        LineCase{"HugeNegativeSaturates", "##$$ExSv end -99999999999999999999999 0", true, "end", INT_MIN, 0, INT_MIN},
        LineCase{"HugeFlagSaturates", "##$$ExSv proc 1 99999999999", true, "proc", 1, INT_MAX, 0},
        LineCase{"LastTagWinsWhateverFollows", "##$$ExSv end -3 1 ##$$ExCommon", true, "", 0, 0, 0},
        LineCase{"NulDoesNotEndTheText", "junk\0##$$ExSv proc 10 0\n\0##$$ExSv end -7 0\n"s, true, "end", -7, 0, -7},
        LineCase{"LongWordIsCut", "##$$ExSv " + kLongWord + " 5 1", true, std::string(63, 'w'), 0, 0, 0},
        LineCase{"CutWordLeavesItsRestToTheNumber", "##$$ExSv " + std::string(63, 'e') + "12 1", true, std::string(63, 'e'), 12, 1, 0}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// Only "proc" sets has_progress, with its value as the progress; the end code stays 0.
TEST(DeriveProgressOutcome, ProcMovesTheProgressBar) {
  ProgressLineData line{"proc", 40, 0};
  ProgressOutcome outcome = derive_progress_outcome(line);
  EXPECT_TRUE(outcome.has_progress);
  EXPECT_EQ(outcome.progress, 40);
  EXPECT_EQ(outcome.end_code, 0);
  line.word = "end";
  EXPECT_FALSE(derive_progress_outcome(line).has_progress);
}

// The assembler parses a line only once its end has arrived: a read that
// stops inside "end -3" must not be taken for "end" without a code (which
// reads as a success).
TEST(ProgressLineAssembler, ALineSplitAcrossReadsIsParsedWhenComplete) {
  ProgressLineAssembler assembler;
  ProgressLineData line;
  // The chunk holds one complete line and the start of the next; only the complete line is parsed.
  EXPECT_TRUE(assembler.feed("##$$ExSv proc 40 0\n##$$ExSv end -"));
  ASSERT_TRUE(assembler.take(line));
  EXPECT_EQ(line.word, "proc");
  EXPECT_FALSE(assembler.take(line)) << "taken lines are handed out once";

  EXPECT_FALSE(assembler.feed("3 1")) << "still no line end";
  EXPECT_FALSE(assembler.take(line));
  // The "\r\n" ends the held line, which is now parsed with its full code -3.
  EXPECT_TRUE(assembler.feed("\r\n"));
  ASSERT_TRUE(assembler.take(line));
  EXPECT_EQ(line.word, "end");
  EXPECT_EQ(line.value, -3);
  EXPECT_EQ(line.result_flag, 1);
  // Once parsed, the line no longer occupies the buffer.
  EXPECT_EQ(assembler.held_bytes(), 0u);
}

// The tag's bytes arrive over three reads and are joined. The later "noise", held as a new line
// without a tag, does not undo it.
TEST(ProgressLineAssembler, ATagSplitAcrossReadsIsFound) {
  ProgressLineAssembler assembler;
  ProgressLineData line;
  EXPECT_FALSE(assembler.feed("##$$Ex"));
  EXPECT_FALSE(assembler.feed("S"));
  EXPECT_TRUE(assembler.feed("v end -4 0\nnoise"));
  ASSERT_TRUE(assembler.take(line));
  EXPECT_EQ(line.value, -4);
}

// Plain lines after a tagged line neither replace nor clear the pending result: feed returns false
// for them and take still gives 20.
TEST(ProgressLineAssembler, TheLastTaggedLineWinsOverLaterPlainLines) {
  ProgressLineAssembler assembler;
  ProgressLineData line;
  EXPECT_TRUE(assembler.feed("##$$ExSv proc 10 0\n##$$ExSv proc 20 0\nplain output\n"));
  EXPECT_FALSE(assembler.feed("more plain output\n"));
  ASSERT_TRUE(assembler.take(line));
  EXPECT_EQ(line.value, 20);
}

// finish parses a held tail that has no line end, as when the child's last line lacks one; a
// second finish has nothing left.
TEST(ProgressLineAssembler, TheUnfinishedTailCountsAfterTheChildEnded) {
  ProgressLineAssembler assembler;
  ProgressLineData line;
  EXPECT_FALSE(assembler.feed("##$$ExCommon end -2 0"));
  EXPECT_FALSE(assembler.take(line));
  EXPECT_TRUE(assembler.finish());
  ASSERT_TRUE(assembler.take(line));
  EXPECT_EQ(line.value, -2);
  EXPECT_FALSE(assembler.finish()) << "nothing held any more";
}

// NUL bytes count as ordinary bytes of a line.
TEST(ProgressLineAssembler, NulBytesInAChunkDoNotHideTheRest) {
  ProgressLineAssembler assembler;
  ProgressLineData line;
  EXPECT_TRUE(assembler.feed("\0\0garbage\0\n##$$ExSv end -8 0\n"s));
  ASSERT_TRUE(assembler.take(line));
  EXPECT_EQ(line.value, -8);
}

// Ten 40 KiB chunks arrive without a line end. The held bytes stay within the bound after each
// one, and the next tagged line is still read.
TEST(ProgressLineAssembler, AnEndlessLineIsHeldWithABound) {
  ProgressLineAssembler assembler;
  ProgressLineData line;
  const std::string junk(40 * 1024, 'x');
  for (int i = 0; i < 10; ++i) {
    assembler.feed(junk);
    EXPECT_LE(assembler.held_bytes(), ProgressLineAssembler::kMaxHeldLineBytes);
  }
  EXPECT_TRUE(assembler.feed("\n##$$ExSv end -9 1\n"));
  ASSERT_TRUE(assembler.take(line));
  EXPECT_EQ(line.value, -9);
  EXPECT_EQ(line.result_flag, 1);
}

// However long the junk before it, a tag and its fields survive the cut of
// the held line, wherever the bound falls: inside the tag, between its
// fields, just before or just after it.
TEST(ProgressLineAssembler, TheBoundNeverPartsATagFromItsFields) {
  // The tag starts before_bound bytes before the bound. The loop therefore moves the bound from
  // just before the tag to one byte past its end, and each of the three tails is tried at every
  // position.
  const std::string tagged = "##$$ExSv end 0 1";
  const std::size_t bound = ProgressLineAssembler::kMaxHeldLineBytes;
  for (std::size_t before_bound = 0; before_bound <= tagged.size() + 1; ++before_bound) {
    SCOPED_TRACE(before_bound);
    for (const std::string& after : {std::string("\n"), std::string(" tail\n"), std::string(" ##$")}) {
      ProgressLineAssembler assembler;
      assembler.feed(std::string(bound - before_bound, 'x') + tagged + after);
      EXPECT_LE(assembler.held_bytes(), bound);
      // Ends the line; with the " ##$" tail this forms "##$q", which is no tag, so the earlier tag
      // still decides.
      assembler.feed("q\n");
      ProgressLineData line;
      ASSERT_TRUE(assembler.take(line));
      EXPECT_EQ(line.word, "end");
      EXPECT_EQ(line.value, 0);
      EXPECT_EQ(line.result_flag, 1);
    }
  }
}

// A held line that begins with a tag and reaches the bound with the start of
// a later tag at its end: the later tag, wherever the bound cuts it, still
// decides once its line is complete.
TEST(ProgressLineAssembler, ATagCutByTheBoundOutdoesATagAtTheStartOfTheLine) {
  const std::string first = "##$$ExCommon proc 50";
  const std::string last = "##$$ExSv end 0 1";
  const std::size_t bound = ProgressLineAssembler::kMaxHeldLineBytes;
  // last_at moves the start of the later tag from two bytes short of where it just ends at the
  // bound to two bytes past the bound. Blanks after first fill the gap.
  for (std::size_t last_at = bound - last.size() - 2; last_at <= bound + 2; ++last_at) {
    // Traced as an offset from the bound, which can be negative.
    SCOPED_TRACE(static_cast<int64_t>(last_at) - static_cast<int64_t>(bound));
    ProgressLineAssembler assembler;
    EXPECT_TRUE(assembler.feed(first + std::string(last_at - first.size(), ' ') + last + "\n"));
    ProgressLineData line;
    ASSERT_TRUE(assembler.take(line));
    EXPECT_EQ(line.word, "end");
    EXPECT_EQ(line.value, 0);
    EXPECT_EQ(line.result_flag, 1);
  }
}

}  // namespace
}  // namespace qv
