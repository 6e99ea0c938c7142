// The record-valued argument readers of a command call: `comments` and
// `macro`, read by the records' rules and wrapped into the rejection text.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "app/command_table.hpp"
#include "records/comment.hpp"
#include "records/macro.hpp"
#include "support/test_app.hpp"
#include "vault/vault_state.hpp"

namespace vellox {
namespace {

// Gives each test its own application, state and vault, which the calls it builds are made over.
class CallRecordArgumentsTest : public ::testing::Test {
 protected:
  // The payload is passed by pointer, so the caller must keep it alive while the call reads from
  // it; a null pointer stands for a raw-bytes payload.
  app::Call call(std::string_view command, const nlohmann::json* payload) {
    return app::Call(command, payload, app_, state_, vault_);
  }

  testing::TestApp app_;
  app::AppState state_ = app::AppState::create();
  vault::VaultState vault_;
};

TEST_F(CallRecordArgumentsTest, CommentsReadTheWholeListOrRejectIt) {
  const auto payload = nlohmann::json::parse(
      R"({"path":"s","comments":[{"id":"c","line":2,"linePreview":"p","text":"t","createdAt":1,"updatedAt":1}]})");
  // The Call is a temporary that is gone after this statement, so the result must not depend on
  // it.
  auto comments = call("write_comments", &payload).comments("comments");
  ASSERT_TRUE(comments) << comments.error().text;
  ASSERT_EQ(comments->size(), 1u);
  EXPECT_EQ((*comments)[0].line, 2u);

  struct Case {
    std::string payload;
    std::string rejection;
  };
  // The cases go from the outside in: no key, a map instead of a list, a bad field in an element,
  // and an element of the wrong length. The third element also lacks fields, yet the negative line
  // is what gets reported. The last gives a comment as an array of 7 values, one more than the six
  // fields in the payload above.
  const std::vector<Case> cases = {
      {R"({"path":"s"})",
       "invalid args `comments` for command `write_comments`: "
       "command write_comments missing required key comments"},
      {R"({"comments":{}})",
       "invalid args `comments` for command `write_comments`: "
       "invalid type: map, expected a sequence"},
      {R"({"comments":[{"id":"c","line":-1}]})",
       "invalid args `comments` for command `write_comments`: "
       "invalid value: integer `-1`, expected u64"},
      {R"({"comments":[["c",1,"p","t",1,1,0]]})",
       "invalid args `comments` for command `write_comments`: "
       "invalid length 7, expected fewer elements in array"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.payload);
    const auto value = nlohmann::json::parse(c.payload);
    auto read = call("write_comments", &value).comments("comments");
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().text, c.rejection);
  }
}

TEST_F(CallRecordArgumentsTest, MacroReadsOneEntryOrRejectsIt) {
  const auto payload = nlohmann::json::parse(
      R"({"entry":{"id":"m","label":"l","payload":"p","mode":"text","color":5}})");
  auto macro = call("save_macro", &payload).macro("entry");
  ASSERT_TRUE(macro) << macro.error().text;
  EXPECT_EQ(macro->color, 5);

  // The key is present, so null is judged as a value of the wrong type, and the text names the
  // record that was expected.
  const auto null_entry = nlohmann::json::parse(R"({"entry":null})");
  auto rejected = call("save_macro", &null_entry).macro("entry");
  ASSERT_FALSE(rejected);
  EXPECT_EQ(
      rejected.error().text,
      "invalid args `entry` for command `save_macro`: invalid type: null, expected struct Macro");

  // Without a JSON payload the key cannot be looked up at all, so the rejection speaks of the
  // bytes payload and not of a missing key.
  auto bytes = call("save_macro", nullptr).macro("entry");
  ASSERT_FALSE(bytes);
  EXPECT_EQ(
      bytes.error().text,
      "invalid args `entry` for command `save_macro`: command save_macro expected a value for "
      "key entry but the IPC call used a bytes payload");
}

}  // namespace
}  // namespace vellox
