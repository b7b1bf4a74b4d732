// The bytes of every command on the wire, and how server messages reach the
// caller in pieces.
#include <gtest/gtest.h>

#include "relayjob/wire_receiver.h"
#include "wire_fixture.h"

namespace qv::relayjob {
namespace {

using standin::client_frame;
using standin::frame;
using standin::frame_count;
using standin::ScriptedReply;
using test::WireTest;

// WireBytes reuses WireTest, which connects in SetUp, so each test starts connected and the
// server's transcript holds every byte the client sends.
class WireBytes : public WireTest {};

TEST_F(WireBytes, EveryCommandIsItsInt32CountAndItsText) {
  EXPECT_TRUE(connection_.command_send_infsche());
  EXPECT_TRUE(connection_.command_send_nowsche());
  EXPECT_TRUE(connection_.command_send_infstk());
  EXPECT_TRUE(connection_.command_send_delsche());
  EXPECT_TRUE(connection_.command_send_delproj(12));
  EXPECT_TRUE(connection_.command_send_end());
  // The END command makes the server close, so waiting for that close ensures the transcript is
  // complete before it is compared.
  ASSERT_TRUE(server_.wait_until([&] { return server_.closed_connections() == 1; }, 2000));
  EXPECT_EQ(server_.transcript(), client_frame("##$$SVCOMM_INFSCHE") + client_frame("##$$SVCOMM_NOWSCHE") +
                                      client_frame("##$$SVCOMM_INFSTK") + client_frame("##$$SVCOMM_DELSCHE") +
                                      client_frame("##$$SVCOMM_DELPROJ 12") + client_frame("##$$SVCOMM_END"));
  // The last 18 bytes are a four-byte count followed by the 14-character command text.
  EXPECT_EQ(server_.transcript().substr(server_.transcript().size() - 18),
            std::string("\x0e\x00\x00\x00##$$SVCOMM_END", 18));
}

TEST_F(WireBytes, FetchCommandHasTwoBlanksBeforeTheId) {
  // The finished job 7 for p.sys has one .log file. The fetch writes p.sys first because
  // fetch_results stamps the project as it is on disk.
  server_.add_finished({"127.0.0.1", 7, 0, 0, "p.sys", {{".log", "L"}}, {}});
  ASSERT_TRUE(fetch(7, folder_.write("p.sys", "header"), 0));
  // 24 bytes: the four-byte count, then 20 characters of text with two blanks before the id.
  EXPECT_EQ(server_.transcript(), std::string("\x14\x00\x00\x00##$$SVCOMM_GETSTK  7", 24));
}

TEST_F(WireBytes, SubmissionSendsCommandPathAndEachFileAsItsOwnMessage) {
  std::string input = folder_.write("EXEC.BINP", "solver input");
  std::string project = folder_.file("p.sys");
  folder_.write("p.rst", "restart");
  ASSERT_TRUE(connection_.send_submission({project, input, 2}));
  // Waiting for the upload to register means all four messages are in the transcript: command,
  // project path, input text, then the .rst file beside the project.
  ASSERT_TRUE(server_.wait_until([&] { return server_.uploads().size() == 1; }, 2000));
  EXPECT_EQ(server_.transcript(), client_frame("##$$SVCOMM_ADDSCHE 2") + client_frame(project) +
                                      client_frame("solver input") + client_frame("restart"));
}

// Raw access to the receive side: the test asks the stand-in for a scripted
// answer with a client message of its own and reads it with a receiver.
class Pieces : public ::testing::TestWithParam<std::size_t> {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.is_listening()); }

  // Sends a request whose scripted answer is `bytes`, delivered in pieces of
  // GetParam() bytes.
  void answer(const std::string& bytes) {
    // GetParam sets the size of the pieces the server writes, so message boundaries fall at
    // arbitrary points within writes.
    server_.script({"", bytes, GetParam(), 0, ScriptedReply::Then::serve});
    ASSERT_EQ(tcp_.connect("127.0.0.1", server_.port()), TcpConnectResult::ok);
    std::string request = client_frame("ask");
    ASSERT_TRUE(tcp_.send_all(request.data(), request.size()));
  }

  // Reads one whole message in pieces of `max`; the piece sizes go to `sizes`.
  std::string read_message(std::size_t max, std::vector<int64_t>& sizes, int64_t cap = int64_t{1} << 30) {
    std::string out;
    std::vector<char> piece(max);
    for (bool complete = false; !complete;) {
      // cap is the largest message size the receiver accepts. A negative result ends the loop and
      // stays recorded in sizes.
      int64_t got = receiver_.receive(tcp_, piece.data(), max, cap, complete);
      sizes.push_back(got);
      if (got < 0) break;
      out.append(piece.data(), static_cast<std::size_t>(got));
    }
    return out;
  }

  standin::StandinServer server_;
  TcpClient tcp_{{1000, 1000, 1000}};
  MessageReceiver receiver_{1 << 20};
};

TEST_P(Pieces, MessagesArriveInWholePiecesOfTheMaxAndTheRest) {
  const std::size_t sizes[] = {0, 1, 4095, 4096, 4097, 8192 + 5};
  std::string bytes;
  std::vector<std::string> messages;
  for (std::size_t size : sizes) {
    std::string m(size, '\0');
    for (std::size_t i = 0; i < size; ++i) m[i] = static_cast<char>('a' + (i * 7 + size) % 26);
    messages.push_back(m);
    bytes += frame(m);
  }
  answer(bytes);
  for (const std::string& expected : messages) {
    std::vector<int64_t> pieces;
    EXPECT_EQ(read_message(kTextPieceBytes, pieces), expected);
    std::vector<int64_t> wanted;
    // A message of k·P+r bytes, where P is kTextPieceBytes and r>0, reads as k pieces of P and
    // then r. A message of exactly k·P ends with a full piece, and an empty message reads as one
    // piece of 0.
    for (std::size_t left = expected.size(); left > kTextPieceBytes; left -= kTextPieceBytes)
      wanted.push_back(kTextPieceBytes);
    wanted.push_back(static_cast<int64_t>(expected.size() % kTextPieceBytes == 0 && !expected.empty()
                                              ? kTextPieceBytes
                                              : expected.size() % kTextPieceBytes));
    EXPECT_EQ(pieces, wanted) << expected.size();
  }
  // Once every message has been read, the receiver keeps no leftover bytes.
  EXPECT_FALSE(receiver_.holds_bytes());
}

INSTANTIATE_TEST_SUITE_P(Delivery, Pieces, ::testing::Values(0, 1, 4097));

// Byte-wise delivery of 10 MiB would take minutes; the small sizes cover it.
class BigPieces : public Pieces {};

TEST_P(BigPieces, TenMebibyteFileMessageArrivesWhole) {
  std::string big(10 << 20, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = standin::pattern_byte(static_cast<int64_t>(i));
  // The trailing "next" checks that the receiver stops exactly at the end of the big message.
  answer(frame(big) + frame("next"));
  std::vector<int64_t> pieces;
  EXPECT_EQ(read_message(1 << 20, pieces), big);
  // A read maximum of 1 MiB splits the 10 MiB message into exactly ten pieces.
  EXPECT_EQ(pieces.size(), 10u);
  pieces.clear();
  EXPECT_EQ(read_message(kTextPieceBytes, pieces), "next");
}

INSTANTIATE_TEST_SUITE_P(Delivery, BigPieces, ::testing::Values(0, 4097, 65536));

TEST_P(Pieces, NegativeOrOversizedCountIsAProtocolError) {
  // A count of -1 followed by stray bytes fails the first read at once and sets the protocol error
  // flag.
  answer(frame_count(-1) + "abc");
  std::vector<int64_t> pieces;
  read_message(kTextPieceBytes, pieces);
  EXPECT_EQ(pieces, std::vector<int64_t>{-1});
  EXPECT_TRUE(receiver_.protocol_error());

  receiver_.reset();
  EXPECT_FALSE(receiver_.protocol_error());
  pieces.clear();
  answer(frame_count(int64_t{1} << 40));
  // A count of 2^40 is over the 1 MiB cap, so it fails without any data being read.
  read_message(kTextPieceBytes, pieces, 1 << 20);
  EXPECT_EQ(pieces, std::vector<int64_t>{-1});
  EXPECT_TRUE(receiver_.protocol_error());
}

TEST_P(Pieces, TruncatedMessageFailsWhenThePeerCloses) {
  std::string whole = frame(std::string(5000, 'q'));
  // The cuts fall inside the count, inside the text and one byte short of the end. Every one must
  // end in -1 once the server closes.
  for (std::size_t cut : {std::size_t{3}, std::size_t{8}, std::size_t{9}, std::size_t{4104}, whole.size() - 1}) {
    server_.script({"", whole.substr(0, cut), GetParam(), 0, ScriptedReply::Then::close});
    ASSERT_EQ(tcp_.connect("127.0.0.1", server_.port()), TcpConnectResult::ok);
    std::string request = client_frame("ask");
    ASSERT_TRUE(tcp_.send_all(request.data(), request.size()));
    // The reset clears any partial message left over from the previous cut.
    receiver_.reset();
    std::vector<int64_t> pieces;
    read_message(kTextPieceBytes, pieces);
    EXPECT_EQ(pieces.back(), -1) << cut;
  }
}

}  // namespace
}  // namespace qv::relayjob
