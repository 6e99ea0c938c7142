// Feeds the readers random, truncated, mutated and deeply nested inputs for a
// bounded time: none may crash, hang or exhaust the stack, every failure must
// carry its position, and whatever reads must write and read back unchanged.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "records/comment.hpp"
#include "records/log_entry.hpp"
#include "records/macro.hpp"
#include "records/notice.hpp"
#include "records/session_metadata.hpp"
#include "records/utf8_lossy.hpp"

namespace vellox::records {
namespace {

const std::regex kPositioned(R"([\s\S]+ at line [1-9][0-9]* column [0-9]+)");

// Valid starting texts for the truncation and mutation tests, covering the object and array forms,
// lists, escapes with a surrogate pair, ignored members and the object form of a severity.
const std::vector<std::string> kSeeds = {
    R"({"id":"s","name":"n","portName":"p","deviceId":null,"baudRate":9600,"dataBits":8,)"
    R"("parity":"none","stopBits":1,"startedAt":-1,"endedAt":2,"lineCount":3,"byteCount":4})",
    R"(["s","n","p","d",9600,8,"odd",2,0,null,0,0])",
    R"([{"id":"c","line":1,"linePreview":"\u00e9\ud83d\ude00","text":"t\n","createdAt":1,"updatedAt":2}])",
    R"([{"id":"m","label":"l","payload":"p","mode":"hex","color":3,"group":null,"triggerIsRegex":false}])",
    R"({"id":"n","severity":{"warning":null},"title":"t","body":"b","url":null,"x":[1.5e3,-0,true]})",
    R"({"data":"hi\r\n","dir":"rx","hex":"68 69 0D 0A","ts":1700000000000})",
};

// Runs every reader on `text` and checks what each gives. Texts are read as
// UTF-8 that the caller has checked; only such texts must read back unchanged
// (others are written lossily).
void read_everything(const std::string& text) {
  // Taken once for the whole text, and used below as a condition: `!valid || same` demands an
  // unchanged round trip only when the input was well-formed UTF-8.
  const bool valid = is_valid_utf8(text);
  const auto check_error = [&](const Error& e) {
    EXPECT_TRUE(std::regex_match(e.text, kPositioned)) << e.text << "\ninput: " << text;
  };
  // Success and failure are both acceptable for arbitrary input. A success is written, read again
  // and compared; a failure must carry a position.
  if (auto m = session_metadata_from_json(text)) {
    auto again = session_metadata_from_json(session_metadata_to_json_pretty(*m));
    EXPECT_TRUE(!valid || (again && *again == *m)) << text;
  } else {
    check_error(m.error());
  }
  if (auto n = wire_notice_from_json(text); !n) check_error(n.error());
  if (auto list = comment_list_from_json(text)) {
    auto again = comment_list_from_json(comment_list_to_json_pretty(*list));
    EXPECT_TRUE(!valid || (again && *again == *list)) << text;
  } else {
    check_error(list.error());
  }
  if (auto list = macro_list_from_json(text)) {
    auto again = macro_list_from_json(macro_list_to_json(*list));
    EXPECT_TRUE(!valid || (again && *again == *list)) << text;
  } else {
    check_error(list.error());
  }
  (void)log_entry_from_line(text);
  // With exceptions turned off, malformed text gives a discarded value instead of throwing. The
  // value readers then run only on what parsed, and their results are dropped because the check
  // here is that they return at all.
  const auto parsed = nlohmann::json::parse(text, nullptr, false);
  if (!parsed.is_discarded()) {
    (void)session_metadata_from_value(parsed);
    (void)comment_list_from_value(parsed);
    (void)macro_from_value(parsed);
    (void)wire_notice_from_value(parsed);
  }
}

TEST(ReaderRobustnessTest, EveryTruncationOfAValidTextFailsWithAPosition) {
  for (const auto& seed : kSeeds) {
    for (std::size_t n = 0; n < seed.size(); ++n) read_everything(seed.substr(0, n));
  }
  // The loop above accepts a prefix that happens to read. This one demands failure: the first seed
  // is a single object, so each shorter prefix lacks its closing brace.
  for (std::size_t n = 0; n < kSeeds[0].size(); ++n) {
    auto m = session_metadata_from_json(kSeeds[0].substr(0, n));
    EXPECT_FALSE(m) << n;
  }
}

TEST(ReaderRobustnessTest, DeepNestingEndsAtTheLimitWithoutExhaustingTheStack) {
  constexpr std::size_t kDepth = 200000;
  // The shapes reach different code: unclosed lists, a balanced text that also parses and so hands
  // the value readers 200000 levels, nested objects, and nesting where a string or a severity is
  // expected.
  const std::vector<std::string> deep = {
      std::string(kDepth, '['),
      std::string(kDepth, '[') + std::string(kDepth, ']'),
      [] {
        std::string s;
        for (std::size_t i = 0; i < kDepth; ++i) s += R"({"a":)";
        return s;
      }(),
      R"({"id":)" + std::string(kDepth, '['),
      R"({"severity":)" + std::string(kDepth, '{'),
  };
  for (const auto& text : deep) {
    read_everything(text);
    EXPECT_EQ(log_entry_from_line(text), std::nullopt);
  }
  // The key `x` is not a member of the record, so its value is skipped. The limit has to hold
  // there too, as no type fault would end the reading earlier.
  auto m = session_metadata_from_json(R"({"x":)" + std::string(kDepth, '['));
  ASSERT_FALSE(m);
  EXPECT_TRUE(m.error().text.starts_with("recursion limit exceeded at line 1 column "))
      << m.error().text;
}

TEST(ReaderRobustnessTest, RandomAndMutatedInputsForABoundedTime) {
  // The fixed seed gives the same sequence of numbers on each run, though how many rounds are
  // reached depends on the machine's speed.
  std::mt19937_64 random(20240611);
  const std::string alphabet = "{}[]:,\"\\/ \t\r\n0123456789-+.eEtrufalsn\x01\x7f\xc3\xa9\xff";
  // Gives an index from 0 to n - 1, so n must not be zero.
  const auto pick = [&](std::size_t n) {
    return static_cast<std::size_t>(random() % static_cast<uint64_t>(n));
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  std::size_t rounds = 0;
  // Both conditions must be met to stop: three seconds gone and 200 rounds done. A slow machine
  // therefore runs past the deadline rather than testing too little.
  while (std::chrono::steady_clock::now() < deadline || rounds < 200) {
    ++rounds;
    std::string text;
    // Even rounds build up to 63 random characters, which mostly fail early; odd rounds make one
    // to four edits to a seed, which get deeper into the readers.
    if (rounds % 2 == 0) {
      const std::size_t length = pick(64);
      for (std::size_t i = 0; i < length; ++i) text += alphabet[pick(alphabet.size())];
    } else {
      text = kSeeds[pick(kSeeds.size())];
      const std::size_t edits = 1 + pick(4);
      // Erasing can empty the text, and `pick(0)` would divide by zero, hence the check before
      // each edit.
      for (std::size_t e = 0; e < edits && !text.empty(); ++e) {
        const std::size_t at = pick(text.size());
        switch (pick(3)) {
          case 0:
            text[at] = alphabet[pick(alphabet.size())];
            break;
          case 1:
            text.erase(at, 1);
            break;
          default:
            text.insert(at, 1, alphabet[pick(alphabet.size())]);
        }
      }
    }
    read_everything(text);
    // A failed expectation does not end the test, so the loop stops itself at the first bad input
    // instead of reporting failures until the deadline.
    if (::testing::Test::HasFailure()) break;
  }
}

}  // namespace
}  // namespace vellox::records
