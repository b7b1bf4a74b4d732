// A download that fails on the connection or on the disk ends its message
// with the system's reason, in the language of the form.
#include <gtest/gtest.h>

#include "common/language/system_reasons.h"
#include "project/kept/kept_messages.h"
#include "relayjob/wire_messages.h"
#include "support/file_size_limit.h"
#include "support/kept_folders.h"
#include "wire_fixture.h"

namespace qv::relayjob {
namespace {

using standin::frame;
using standin::ScriptedReply;
using test::WireTest;
using Names = std::vector<std::string>;

// A 200 ms receive wait makes the silent-server case end quickly.
WireLimits quick_receive_limits() {
  WireLimits limits = test::fast_limits();
  limits.timeouts.receive_ms = 200;
  return limits;
}

// In Japanese (false) or English (true).
class DownloadReason : public WireTest, public ::testing::WithParamInterface<bool> {
 protected:
  // Japanese needs nothing added. English loads the wire, kept-results and system-reason message
  // tables into the view's language, so every line of the message is translated.
  DownloadReason() : WireTest(quick_receive_limits()) {
    if (english()) {
      view_.language.AddMessages(kWireMessagePairs);
      view_.language.AddMessages(kKeptResultsMessages);
      add_system_reason_messages(view_.language);
    }
  }
  bool english() const { return GetParam(); }
  std::string project() const { return folder_.file("p.sys"); }
};

TEST_P(DownloadReason, AServerFallenSilentIsATimeOut) {
  // Silent inside the first file; the stand-in stays so until it stops.
  reply_with("##$$SVCOMM_GETSTK", frame("D").substr(0, 5), ScriptedReply::Then::stall);
  EXPECT_FALSE(fetch(1, project(), 1));
  EXPECT_EQ(view_.messages, Names{english() ? "Failed to receive data(BDSP)\nConnection timed out"
                                            : std::string(msg::kReceiveBdsp) + "\n接続がタイムアウトしました"});
  EXPECT_FALSE(connection_.connected());
  EXPECT_TRUE(folder_.names().empty());
}

// Kind 0 fetches only the log, so this 3000-byte message is the log, and it meets the 2000-byte
// file size limit.
TEST_P(DownloadReason, AFileOverTheSizeLimitIsTooLarge) {
  reply_with("##$$SVCOMM_GETSTK", frame(std::string(3000, 'L')));
  {
    // The limit is lifted at the end of this block, before the folder is inspected.
    qv::test::FileSizeLimit limit(2000);
    EXPECT_FALSE(fetch(2, project(), 0));
  }
  // What came is left where the message says.
  const std::vector<std::string> left = qv::test::kept_folders(folder_.path());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(view_.messages,
            Names{(english() ? "Failed to receive data(LOG)" : std::string(msg::kReceiveLog)) + "\n" + left[0] +
                  "/p.log: " + (english() ? "File too large" : "ファイルサイズが大きすぎます") + "\n" +
                  (english() ? "The results received were left as they are in this folder:"
                             : std::string(kResultsLeftInText)) +
                  "\n" + left[0] + "\n" +
                  (english() ? "The results in this folder are incomplete and cannot go into the project: delete "
                               "the folder once you no longer need it."
                             : std::string(kResultsIncompleteText))});
}

// false runs in Japanese, true in English, and each name becomes the test's suffix.
INSTANTIATE_TEST_SUITE_P(BothLanguages, DownloadReason, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "English" : "Japanese"; });

}  // namespace
}  // namespace qv::relayjob
