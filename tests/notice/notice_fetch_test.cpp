/*
 * Runs `fetch_notice` against a local TLS server and checks what it makes of good, broken, late
 * and oversized replies. A test stores a reply under the notice path, fetches for version "1.0.5"
 * and compares the resulting JSON text, where "null" stands for no notice whatever the cause. One
 * server serves the whole suite, so its request log grows from test to test and a stored reply
 * stays until the next one replaces it.
 */
#include "notice/notice_fetch.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tls_test_server.hpp"

namespace vellox::notice {
namespace {

using namespace std::chrono_literals;
using testing::Reply;
using testing::TlsTestServer;

// The link is on the allowed domain, so it survives cleaning. The unknown `extra` must be
// tolerated and is missing from the expected answer.
const std::string kNotice = R"({"id":"n-7","severity":"info","title":"Hello","body":"Body text",)"
                            R"("url":"https://pelmu.com/n","link_label":"More","extra":1})";

// The server is shared because each start makes new certificates with several runs of openssl. The
// pointer lets the suite end it explicitly instead of leaving its threads to static destruction.
class NoticeFetchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = std::make_unique<TlsTestServer>(); }
  static void TearDownTestSuite() { server_.reset(); }

  // Usable only while the server runs, since the port is known only then. The CA file is what
  // makes the fetch accept the server's certificate.
  static NoticeSource source() {
    NoticeSource s;
    s.endpoint = server_->url("/v1/notice");
    s.extra_ca_file = server_->ca_file().string();
    return s;
  }

  // The `get_notice` answer text for `reply`: the notice's JSON or "null".
  static std::string answer_for(Reply reply, NoticeSource s = source()) {
    server_->set("/v1/notice", std::move(reply));
    auto notice = fetch_notice(s, "1.0.5");
    return notice ? records::notice_to_json(*notice) : "null";
  }

  static std::unique_ptr<TlsTestServer> server_;
};

std::unique_ptr<TlsTestServer> NoticeFetchTest::server_;

TEST_F(NoticeFetchTest, AnswersAValidNoticeFromOneBareGet) {
  // Earlier tests may have left requests in the log, so only the growth is compared.
  std::size_t before = server_->requests().size();
  EXPECT_EQ(answer_for(Reply{200, "\n " + kNotice + " \r\n"}),
            R"({"id":"n-7","severity":"info","title":"Hello","body":"Body text",)"
            R"("url":"https://pelmu.com/n","link_label":"More","confirm_label":null})");

  auto seen = server_->requests();
  ASSERT_EQ(seen.size(), before + 1) << "exactly one request";
  EXPECT_EQ(seen.back().method, "GET");
  EXPECT_EQ(seen.back().target, "/v1/notice");
  std::vector<std::string> names;
  for (const auto& line : seen.back().header_lines) names.push_back(line.substr(0, line.find(':')));
  EXPECT_EQ(names, (std::vector<std::string>{"Host", "Accept"})) << "nothing else is sent";
  EXPECT_EQ(seen.back().header_lines.back(), "Accept: application/json");
}

TEST_F(NoticeFetchTest, AnswersNullForEverythingThatIsNoUsableNotice) {
  struct Case {
    const char* name;
    Reply reply;
  };
  // Where status or framing is the point, the body holds a complete good notice, so nothing else
  // can explain the null. In the last case the head announces the full length but only half of the
  // bytes follow.
  const Case cases[] = {
      {"204 even with a body", Reply{204, kNotice}},
      {"null", Reply{200, "null"}},
      {"null with white space", Reply{200, " \t\r\n null \n"}},
      {"empty body", Reply{200, ""}},
      {"server error with a notice", Reply{500, kNotice}},
      {"not found", Reply{404, kNotice}},
      {"second value after the notice", Reply{200, kNotice + "{}"}},
      {"not JSON", Reply{200, "<html>"}},
      {"unknown severity", Reply{200, R"({"id":"a","severity":"urgent","title":"t","body":""})"}},
      {"missing body", Reply{200, R"({"id":"a","severity":"info","title":"t"})"}},
      {"blank id", Reply{200, R"({"id":"   ","severity":"info","title":"t","body":""})"}},
      {"outside the version window",
       Reply{200, R"({"id":"a","severity":"info","title":"t","body":"","min_version":"1.0.6"})"}},
      {"body cut short", Reply{200, kNotice, 0ms, kNotice.size() / 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(answer_for(c.reply), "null");
  }
}

TEST_F(NoticeFetchTest, GivesUpOnASlowServerWithinTheTimeOut) {
  NoticeSource s = source();
  s.timeout = 300ms;
  // The server would answer with a good notice after 5 s; the fetch must not wait for it.
  EXPECT_EQ(answer_for(Reply{200, kNotice, 5s}, s), "null");
}

TEST_F(NoticeFetchTest, ReadsNoBodyLongerThanItsLimit) {
  using testing::Announce;
  // The notice itself, after white space that JSON allows.
  auto padded = [](std::size_t size) { return std::string(size - kNotice.size(), ' ') + kNotice; };
  struct Case {
    const char* name;
    std::size_t size;
    Announce announce;
    bool answered;
  };
  // With a length in the head the excess is known before the body is read; without one, only
  // counting the received bytes reveals it. The padding comes first, so a body cut at the limit
  // would lose the notice's closing brace. `padded` needs a size no smaller than the notice, as
  // its subtraction is unsigned.
  const Case cases[] = {
      {"at the limit, announced", kMaxNoticeBytes, Announce::Length, true},
      {"at the limit, unannounced", kMaxNoticeBytes, Announce::Nothing, true},
      {"one byte over, announced", kMaxNoticeBytes + 1, Announce::Length, false},
      {"one byte over, unannounced", kMaxNoticeBytes + 1, Announce::Nothing, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reply reply{200, padded(c.size)};
    reply.announce = c.announce;
    EXPECT_EQ(answer_for(reply) != "null", c.answered);
  }
}

TEST_F(NoticeFetchTest, TheTimeOutCoversABodyThatKeepsComing) {
  NoticeSource s = source();
  s.timeout = 300ms;
  // The head comes at once and every piece soon after the last; the whole takes about 1 s.
  Reply trickle{200, std::string(4 * 64 * 1024, ' ') + kNotice};
  // The server sends pieces of 64 KiB, here four of spaces and a fifth with the notice, with four
  // pauses of 250 ms between them. No single gap reaches 300 ms, so a limit on idle time alone
  // would let this pass; the limit has to cover the whole transfer.
  trickle.pause_between_pieces = 250ms;
  EXPECT_EQ(answer_for(trickle, s), "null");
}

TEST_F(NoticeFetchTest, AnswersNullForAServerOutsideTheTrustedAuthorities) {
  NoticeSource s = source();
  // Without the extra file the test's own authority is unknown, so the connection fails although
  // the reply is good.
  s.extra_ca_file.reset();
  EXPECT_EQ(answer_for(Reply{200, kNotice}, s), "null");
  s.endpoint = "http://127.0.0.1:9/v1/notice";
  EXPECT_EQ(answer_for(Reply{200, kNotice}, s), "null");
}

// The byte FF cannot occur in UTF-8. It becomes U+FFFD, the bytes EF BF BD, and the notice is kept
// instead of being refused.
TEST_F(NoticeFetchTest, ReadsTheBodyAsUtf8ReplacingInvalidBytes) {
  EXPECT_EQ(answer_for(Reply{200,
                             "{\"id\":\"a\",\"severity\":\"warning\",\"title\":\"T\xFF\","
                             "\"body\":\"\"}"}),
            "{\"id\":\"a\",\"severity\":\"warning\",\"title\":\"T\xEF\xBF\xBD\",\"body\":\"\","
            "\"url\":null,\"link_label\":null,\"confirm_label\":null}");
}

}  // namespace
}  // namespace vellox::notice
