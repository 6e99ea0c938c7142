// read_notes, write_notes, read_comments, write_comments: exact file forms,
// index columns, errors.

#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <string>

#include "vault_fixture.hpp"

namespace vellox::vault::testing {
namespace {

class NotesCommentsTest : public VaultTest {
 protected:
  void SetUp() override {
    open_vault();
    insert_row("S", "s");
  }
  std::pair<int64_t, int64_t> columns() {
    SQLite::Database db(root_ / ".lumadorix" / "index.sqlite", SQLite::OPEN_READONLY);
    SQLite::Statement q(db,
                        "SELECT has_notes, comment_count FROM sessions WHERE folder_path = 'S'");
    q.executeStep();
    return {q.getColumn(0).getInt64(), q.getColumn(1).getInt64()};
  }
};

TEST_F(NotesCommentsTest, NotesAreStoredExactlyAndMarkTheRow) {
  EXPECT_EQ(ok("read_notes", {{"relFolderPath", "S"}}), "");
  EXPECT_FALSE(fs::exists(root_ / "S"));  // reading creates nothing
  ok("write_notes", {{"relFolderPath", "S"}, {"content", ""}});
  EXPECT_EQ(read_file(root_ / "S" / "notes.md"), "");
  EXPECT_EQ(columns().first, 1);
  const std::string text = "# Run\r\nline \"two\"\n\ttab é\u0001";
  ok("write_notes", {{"relFolderPath", "S"}, {"content", text}});
  EXPECT_EQ(read_file(root_ / "S" / "notes.md"), text);
  EXPECT_EQ(ok("read_notes", {{"relFolderPath", "S"}}), text);
  ok("write_notes", {{"relFolderPath", "New/Deep"}, {"content", "x"}});
  EXPECT_EQ(read_file(root_ / "New" / "Deep" / "notes.md"), "x");
  write_file(root_ / "Bad" / "notes.md", "ok \xC3");
  EXPECT_EQ(fails("read_notes", {{"relFolderPath", "Bad"}}), "stream did not contain valid UTF-8");
  EXPECT_EQ(fails("write_notes", {{"relFolderPath", "/etc"}, {"content", "x"}}), "Invalid path");
  write_file(root_ / "plain", "x");
  EXPECT_EQ(fails("write_notes", {{"relFolderPath", "plain"}, {"content", "x"}}),
            "Not a directory");
}

TEST_F(NotesCommentsTest, CommentsAreWrittenIndentedInOrderAndCounted) {
  EXPECT_EQ(ok("read_comments", {{"relFolderPath", "S"}}), nlohmann::json::array());
  const nlohmann::json comments =
      nlohmann::json::array({{{"id", "c_b"},
                              {"line", 7},
                              {"linePreview", "temp=21"},
                              {"text", "hot"},
                              {"createdAt", 2},
                              {"updatedAt", 3}},
                             nlohmann::json::array({"c_a", 1, "", "first \"quoted\"", -1, 0})});
  ok("write_comments", {{"relFolderPath", "S"}, {"comments", comments}});
  EXPECT_EQ(read_file(root_ / "S" / "comments.json"), R"([
  {
    "id": "c_b",
    "line": 7,
    "linePreview": "temp=21",
    "text": "hot",
    "createdAt": 2,
    "updatedAt": 3
  },
  {
    "id": "c_a",
    "line": 1,
    "linePreview": "",
    "text": "first \"quoted\"",
    "createdAt": -1,
    "updatedAt": 0
  }
])");
  EXPECT_EQ(columns().second, 2);
  auto answer = call("read_comments", {{"relFolderPath", "S"}});
  ASSERT_TRUE(answer);
  EXPECT_EQ(
      *answer,
      R"([{"id":"c_b","line":7,"linePreview":"temp=21","text":"hot","createdAt":2,"updatedAt":3},)"
      R"({"id":"c_a","line":1,"linePreview":"","text":"first \"quoted\"","createdAt":-1,"updatedAt":0}])");
  ok("write_comments", {{"relFolderPath", "S"}, {"comments", nlohmann::json::array()}});
  EXPECT_EQ(read_file(root_ / "S" / "comments.json"), "[]");
  EXPECT_EQ(columns().second, 0);
}

TEST_F(NotesCommentsTest, UnreadableCommentsFilesAnswerTheReadersText) {
  write_file(root_ / "S" / "comments.json", R"({"id":"x"})");
  const std::string object_text = fails("read_comments", {{"relFolderPath", "S"}});
  EXPECT_EQ(object_text.rfind("invalid type: map, expected a sequence", 0), 0u) << object_text;
  write_file(root_ / "S" / "comments.json", R"([{"id":"x"}])");
  EXPECT_NE(fails("read_comments", {{"relFolderPath", "S"}}).find("missing field"),
            std::string::npos);
  EXPECT_EQ(fails("read_comments", {{"relFolderPath", "a/../../b"}}), "Invalid path");
}

}  // namespace
}  // namespace vellox::vault::testing
