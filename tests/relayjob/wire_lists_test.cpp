// The list replies (schedule, finished jobs, running job) and what a hostile
// or broken server makes of them.
#include <gtest/gtest.h>

#include "relayjob/wire_lines.h"
#include "relayjob/wire_messages.h"
#include "wire_fixture.h"

namespace qv::relayjob {
namespace {

using standin::frame;
using standin::frame_count;
using standin::ScriptedReply;
using test::elapsed_ms;
using test::WireTest;
using Lines = std::vector<std::string>;

// The line each failed list reply must end with; the broken-reply cases compare the list's last
// line against it.
const std::string kFailLine(msg::kListReceiveFailed);

class Schedule : public WireTest {};

// Each entry is a head message and a path message, and it becomes two lines: "No.k --- from host
// n", then the path unchanged, even with spaces in it.
TEST_F(Schedule, EntriesBecomeTwoLinesEach) {
  server_.add_schedule({"10.0.0.9", 3, "/data/a.sys"});
  server_.add_schedule({"127.0.0.1", 4, "/data/b b.sys"});
  ASSERT_TRUE(connection_.command_send_infsche());
  EXPECT_EQ(view_.schedule.lines, (Lines{"No.1 --- from 10.0.0.9 3", "/data/a.sys", "No.2 --- from 127.0.0.1 4",
                                         "/data/b b.sys"}));
  EXPECT_TRUE(view_.schedule.read_whole);
  EXPECT_TRUE(view_.schedule.has_entries);
}

// With no entries the list shows only the notice line, and has_entries stays false, so there is
// nothing to select.
TEST_F(Schedule, EmptyScheduleShowsItsNotice) {
  ASSERT_TRUE(connection_.command_send_infsche());
  EXPECT_EQ(view_.schedule.lines, Lines{std::string(msg::kNoSchedule)});
  EXPECT_FALSE(view_.schedule.has_entries);
}

// Traced: "##KT_OTHER" is not the tag; "onlyhost" has no number; "x9" has no leading digits;
// 99999999999 does not fit in int32. All of these pairs are dropped. "12abc" reads as 12, and
// "##KT_SOLVX" still counts, because the head only has to begin with the tag. The three pairs kept
// are numbered 1 to 3 with no gaps.
TEST_F(Schedule, OnlyWellFormedTaggedPairsCountAndNumberWithoutGaps) {
  reply_with("##$$SVCOMM_INFSCHE",
             list_reply({"##KT_OTHER h 1", "skipped", "##KT_SOLV h1 5", "p1", "##KT_SOLV onlyhost", "bad1",
                         "##KT_SOLV h 12abc", "glued digits read as 12", "##KT_SOLV h x9", "bad2",
                         "##KT_SOLV h 99999999999", "overflow", "##KT_SOLVX h2 6", "p2"}));
  ASSERT_TRUE(connection_.command_send_infsche());
  EXPECT_EQ(view_.schedule.lines, (Lines{"No.1 --- from h1 5", "p1", "No.2 --- from h 12", "glued digits read as 12",
                                         "No.3 --- from h2 6", "p2"}));
}

// The end-of-list marker counts even where a path is expected, and even with words after it. The
// unpaired head "h 2" is dropped, and the connection stays up because the reply ended properly.
TEST_F(Schedule, EndOfListInSecondPlaceDropsTheFirstMessage) {
  reply_with("##$$SVCOMM_INFSCHE",
             frame("##KT_SOLV h 1") + frame("p") + frame("##KT_SOLV h 2") + frame("##$$SVCOMM_SEND trailing words"));
  ASSERT_TRUE(connection_.command_send_infsche());
  EXPECT_EQ(view_.schedule.lines, (Lines{"No.1 --- from h 1", "p"}));
  EXPECT_TRUE(connection_.connected());
}

// The head is padded to exactly 5000 bytes: 4096 bytes become the head line and the other 904
// become the path line. The 300-character host shows as its first 127 characters.
TEST_F(Schedule, LongHostIsCutAndLongMessagesArriveAsPieces) {
  std::string host(300, 'h');
  // A head message of 5000 bytes: its first 4096 bytes are one line, the
  // rest the next.
  std::string head = "##KT_SOLV " + host + " 8 ";
  head += std::string(5000 - head.size(), 'z');
  reply_with("##$$SVCOMM_INFSCHE", list_reply({head}));
  ASSERT_TRUE(connection_.command_send_infsche());
  // The host is cut to 127 characters and the rest of the word skipped.
  EXPECT_EQ(view_.schedule.lines, (Lines{"No.1 --- from " + std::string(127, 'h') + " 8", std::string(904, 'z')}));
}

// Arguments are the old line count, the selection and the new line count. Traced: the same count
// keeps 3, a changed count gives -1, no selection stays -1, and a one-line list does not keep
// selection 0.
TEST_F(Schedule, ReReadKeepsSelectionOnlyWhenTheLineCountStays) {
  EXPECT_EQ(schedule_selection_after(4, 3, 4), 3);
  EXPECT_EQ(schedule_selection_after(4, 3, 2), -1);
  EXPECT_EQ(schedule_selection_after(4, -1, 4), -1);
  EXPECT_EQ(schedule_selection_after(1, 0, 1), -1);
}

// On a dropped connection every command fails before any exchange starts. The schedule is still
// shown once, empty and not read whole, and the fetch writes no file.
TEST_F(Schedule, NotConnectedClearsTheListAndFails) {
  connection_.disconnect();
  EXPECT_FALSE(connection_.command_send_infsche());
  EXPECT_EQ(view_.schedule_shown, 1);
  EXPECT_TRUE(view_.schedule.lines.empty());
  EXPECT_FALSE(view_.schedule.read_whole);
  EXPECT_FALSE(connection_.command_send_infstk());
  EXPECT_TRUE(view_.finished.empty());
  EXPECT_FALSE(connection_.command_send_nowsche());
  EXPECT_FALSE(connection_.command_send_delsche());
  EXPECT_FALSE(connection_.command_send_delproj(1));
  EXPECT_FALSE(fetch(1, folder_.file("p.sys"), 1));
  EXPECT_TRUE(folder_.names().empty());
}

class Finished : public WireTest {};

// Finished heads carry host, id, code and a fourth field, and a third line gives the outcome. The
// same code -3 gives a normal end with 1 and an abnormal one with 2, so the outcome depends on
// both fields.
TEST_F(Finished, EntriesBecomeThreeLinesWithTheOutcome) {
  server_.add_finished({"127.0.0.1", 4, -3, 1, "/d/a.sys", {}, {}});
  server_.add_finished({"10.0.0.2", 5, -3, 2, "/d/b.sys", {}, {}});
  server_.add_finished({"10.0.0.2", 6, -9001, 0, "/d/c.sys", {}, {}});
  ASSERT_TRUE(connection_.command_send_infstk());
  EXPECT_EQ(view_.finished,
            (Lines{"No.1 --- from 127.0.0.1 4 -3 1", "/d/a.sys", "正常終了(code:3)", "No.2 --- from 10.0.0.2 5 -3 2",
                   "/d/b.sys", "異常終了(code:3 要素形状が解析に適しません)", "No.3 --- from 10.0.0.2 6 -9001 0",
                   "/d/c.sys", "異常終了(code:6 最初のステップで計算不能)"}));
}

// "h 1 2" lacks its fourth field and "h 1 -2 z" has a non-integer there. Both pairs are dropped,
// which leaves no entries, so only the notice is shown.
TEST_F(Finished, NoneShowsItsNoticeAndHeadsMissingFieldsArePassedOver) {
  reply_with("##$$SVCOMM_INFSTK", list_reply({"##KT_AFTER h 1 2", "p", "##KT_AFTER h 1 -2 z", "q"}));
  ASSERT_TRUE(connection_.command_send_infstk());
  EXPECT_EQ(view_.finished, Lines{std::string(msg::kNoFinished)});
}

class Running : public WireTest {};

// The "##$$ExJp4" line and the "proc" line without a number show nothing. "mess" shows the
// processing state without a percentage. Both "end" lines show at 100, the outcome following the
// trailing field; the "##$$ExSvX" prefix is accepted like the schedule's tag.
TEST_F(Running, EachProgressLineIsShownInTurn) {
  server_.set_progress_lines({"##$$ExSv proc 40", "##$$ExSv mess 0", "##$$ExJp4 proc 70", "##$$ExSv proc",
                              "##$$ExSv end -3", "##$$ExSvX end -3 1"});
  ASSERT_TRUE(connection_.command_send_nowsche());
  using P = std::pair<std::string, std::optional<int32_t>>;
  EXPECT_EQ(view_.progress, (std::vector<P>{{"状態 : 解析処理中", 40},
                                            {"状態 : 解析処理中", std::nullopt},
                                            {"状態 : 異常終了(code:3 要素形状が解析に適しません)", 100},
                                            {"状態 : 正常終了(code:3)", 100}}));
}

// An empty message in the progress stream is treated as broken, so the command fails and the
// connection is dropped even though an end-of-list follows.
TEST_F(Running, EmptyMessageFailsTheCommand) {
  reply_with("##$$SVCOMM_NOWSCHE", frame("##$$ExSv proc 10") + frame("") + frame("##$$SVCOMM_SEND"));
  EXPECT_FALSE(connection_.command_send_nowsche());
  EXPECT_FALSE(connection_.connected());
}

// Every way a list reply can break ends the command as a failure, with the
// failure line last in the list and the connection dropped, within a few
// time-outs of the last byte or the reply's deadline.
struct Broken {
  // Becomes the suffix of each parameterized test's name.
  const char* name;
  std::string bytes;
  ScriptedReply::Then then;
  int64_t repeat = 1;  // times the bytes are sent
};

// No entry cap here: only the deadline may end an endless reply.
inline WireLimits broken_reply_limits() {
  // The deadline is only 1000 ms, so the endless stream ends well within the test's time bound.
  WireLimits limits = test::fast_limits();
  limits.list_reply_ms = 1000;
  limits.max_list_entries = INT32_MAX;
  return limits;
}

class BrokenReplies : public WireTest, public ::testing::WithParamInterface<Broken> {
 protected:
  BrokenReplies() : WireTest(broken_reply_limits()) {}
};

TEST_P(BrokenReplies, FailTheListAndDropTheConnection) {
  server_.script({"##$$SVCOMM_INFSCHE", GetParam().bytes, 0, 0, GetParam().then, GetParam().repeat});
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(connection_.command_send_infsche());
  // The bound is three receive timeouts plus 500 ms of slack for scheduling.
  EXPECT_LT(elapsed_ms(start), 3 * limits_.timeouts.receive_ms + 500);
  // Asserted rather than expected, because back() on an empty list would be undefined.
  ASSERT_FALSE(view_.schedule.lines.empty());
  EXPECT_EQ(view_.schedule.lines.back(), kFailLine);
  EXPECT_FALSE(view_.schedule.read_whole);
  EXPECT_FALSE(connection_.connected());
}

// A frame is an 8-byte count and then the bytes, so kValid is 21 + 9 + 23 = 53 bytes. Cutting 4
// bytes leaves half a count, 12 bytes stops inside a message, and dropping the last 23 bytes
// removes exactly the end-of-list frame.
const std::string kValid = frame("##KT_SOLV h 1") + frame("p") + frame("##$$SVCOMM_SEND");

// About a megabyte of pairs that no list keeps.
const std::string kUntaggedPairs = [] {
  std::string pairs;
  while (pairs.size() < (1 << 20)) pairs += frame("##KT_X") + frame("p");
  return pairs;
}();

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenReplies,
    ::testing::Values(Broken{"NegativeCount", frame_count(-5) + "x", ScriptedReply::Then::serve},
                      Broken{"HugeCount", frame_count(int64_t{1} << 62), ScriptedReply::Then::serve},
                      Broken{"EmptyFirst", frame("") + frame("##$$SVCOMM_SEND"), ScriptedReply::Then::serve},
                      Broken{"EmptySecond", frame("##KT_SOLV h 1") + frame(""), ScriptedReply::Then::serve},
                      Broken{"Silent", "", ScriptedReply::Then::serve},
                      Broken{"ClosedAfterHalfACount", kValid.substr(0, 4), ScriptedReply::Then::close},
                      Broken{"SilentMidMessage", kValid.substr(0, 12), ScriptedReply::Then::serve},
                      Broken{"NoEndOfList", kValid.substr(0, kValid.size() - 23), ScriptedReply::Then::close},
                      Broken{"BytesAfterTheEnd", kValid + "junk", ScriptedReply::Then::serve},
                      Broken{"MessageAfterTheEnd", kValid + frame("more"), ScriptedReply::Then::serve},
                      // Tiny pairs that are not entries, sent far faster than they are read, for far
                      // longer than the deadline: data always waits.
                      Broken{"EndlessFastStream", kUntaggedPairs, ScriptedReply::Then::serve, 1024}),
    [](const auto& info) { return info.param.name; });

// Every cut from 0 to 52 bytes must fail. Since each failure drops the link, connect() restores
// it, and the final command shows the link still works after all the cut-offs.
TEST_F(Schedule, TruncationAtEveryByteFails) {
  for (std::size_t cut = 0; cut < kValid.size(); ++cut) {
    reply_with("##$$SVCOMM_INFSCHE", kValid.substr(0, cut), ScriptedReply::Then::close);
    EXPECT_FALSE(connection_.command_send_infsche()) << cut;
    EXPECT_EQ(view_.schedule.lines.back(), kFailLine) << cut;
    connect();
  }
  ASSERT_TRUE(connection_.command_send_infsche());
}

// Each byte arrives every 150 ms, under the 200 ms receive wait, so no single wait fails. The 53
// bytes would take about 8 s, so only the 600 ms reply deadline can stop the reply; the bound is
// that deadline plus three waits.
TEST_F(Schedule, TricklingPeerIsCutByTheReplyDeadline) {
  WireLimits limits = test::fast_limits();
  limits.timeouts.receive_ms = 200;
  limits.list_reply_ms = 600;
  test::RecordingView view;
  RelayConnection slow(view, limits);
  slow.set_server("127.0.0.1", server_.port());
  connection_.disconnect();
  slow.connect_server();
  ASSERT_TRUE(slow.connected());
  // One byte every 150 ms: each wait succeeds, the whole reply would take
  // seconds.
  reply_with("##$$SVCOMM_INFSCHE", kValid, ScriptedReply::Then::serve, 1, 150);
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(slow.command_send_infsche());
  EXPECT_LT(elapsed_ms(start), limits.list_reply_ms + 3 * limits.timeouts.receive_ms);
  EXPECT_FALSE(slow.connected());
}

// All 100000 pairs and the end marker are accepted. A 100001st pair fails the command even though
// its number is malformed, so the cap counts pairs received, not entries kept.
TEST_F(Schedule, EntryCapBoundsAReplyThatNeverEnds) {
  std::string pairs;
  for (int i = 0; i < 100000; ++i) pairs += frame("##KT_SOLV h " + std::to_string(i)) + frame("p");
  reply_with("##$$SVCOMM_INFSCHE", pairs + frame("##$$SVCOMM_SEND"));
  ASSERT_TRUE(connection_.command_send_infsche());
  EXPECT_EQ(view_.schedule.lines.size(), 200000u);
  // Entry k's head line is at index 2(k-1), so entry 100000 is at 199998.
  EXPECT_EQ(view_.schedule.lines[199998], "No.100000 --- from h 99999");

  reply_with("##$$SVCOMM_INFSCHE", pairs + frame("##KT_SOLV h x") + frame("p") + frame("##$$SVCOMM_SEND"));
  EXPECT_FALSE(connection_.command_send_infsche());
  EXPECT_EQ(view_.schedule.lines.back(), kFailLine);
  EXPECT_FALSE(connection_.connected());
}

TEST_F(Schedule, UnaskedBytesBeforeACommandDropTheConnection) {
  reply_with("##$$SVCOMM_DELSCHE", frame("unasked"));
  ASSERT_TRUE(connection_.command_send_delsche() || !connection_.connected());
  const int64_t stray = static_cast<int64_t>(frame("unasked").size());
  // Waiting until every stray byte is sent ensures they are already queued at the client before
  // the next command starts.
  ASSERT_TRUE(server_.wait_until([&] { return server_.bytes_sent() == stray; }, 2000));
  EXPECT_FALSE(connection_.command_send_infsche());
  EXPECT_FALSE(connection_.connected());
}

TEST(FieldScannerTest, ReadsLikeTheScanfConversions) {
  // The length is given explicitly: 32 characters, the NUL, then " 7". Without it the view would
  // stop at the NUL.
  FieldScanner scan(std::string_view("  tag\tword  -17 +4 5x 2147483648\0 7", 35));
  std::string word;
  int32_t value = 0;
  EXPECT_TRUE(scan.skip_word());
  // At most 2 characters are kept, and the rest of the word ("rd") is skipped, so the next integer
  // reads -17.
  EXPECT_TRUE(scan.word(word, 2));
  EXPECT_EQ(word, "wo");
  EXPECT_TRUE(scan.integer(value));
  EXPECT_EQ(value, -17);
  EXPECT_TRUE(scan.integer(value));
  EXPECT_EQ(value, 4);
  EXPECT_TRUE(scan.integer(value));
  EXPECT_EQ(value, 5);
  EXPECT_FALSE(scan.integer(value));  // "x"
  EXPECT_TRUE(scan.skip_word());
  // 2147483648 is one past INT32_MAX, so it is refused.
  EXPECT_FALSE(scan.integer(value));  // past int32
  EXPECT_TRUE(scan.skip_word());
  EXPECT_FALSE(scan.skip_word());  // the text ends at the NUL
}

}  // namespace
}  // namespace qv::relayjob
