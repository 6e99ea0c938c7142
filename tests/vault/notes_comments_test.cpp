// read_notes, write_notes, edit_notes, read_comments, write_comments,
// edit_comments: exact file forms, index columns, errors; a write naming a
// folder that is not there makes nothing; a write over notes or comments that
// changed since the page read them is refused.

#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <string>
#include <vector>

#include "vault_fixture.hpp"

namespace vellox::vault::testing {
namespace {

// Checks the notes and comments commands at three levels: the answer given to the caller, the
// exact bytes of notes.md or comments.json, and the has_notes and comment_count columns of the
// index. SetUp adds the index row for folder S but not the folder itself, so a test that writes
// there creates the folder first. The edit commands also carry what the caller last read, and the
// later tests change the stored state in between to see stale edits refused with the file left as
// it was.
class NotesCommentsTest : public VaultTest {
 protected:
  void SetUp() override {
    open_vault();
    insert_row("S", "s");
  }
  // Opens the index read-only on its own connection, so it sees what the commands have committed.
  // The first value is has_notes and the second comment_count. It relies on the row for S from
  // SetUp, since the result of executeStep is not checked.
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
  fs::create_directories(root_ / "S");
  ok("write_notes", {{"relFolderPath", "S"}, {"content", ""}});
  EXPECT_EQ(read_file(root_ / "S" / "notes.md"), "");
  // The file is empty, yet the row is marked: the flag follows the write and not the length of the
  // text.
  EXPECT_EQ(columns().first, 1);
  // Mixes CRLF and LF, quotes, a tab, a non-ASCII letter and a control character. All of them pass
  // through JSON escaping on the way in and out, and none may be normalized.
  const std::string text = "# Run\r\nline \"two\"\n\ttab é\u0001";
  ok("write_notes", {{"relFolderPath", "S"}, {"content", text}});
  EXPECT_EQ(read_file(root_ / "S" / "notes.md"), text);
  EXPECT_EQ(ok("read_notes", {{"relFolderPath", "S"}}), text);
  // 0xC3 opens a two-byte UTF-8 sequence that the end of the file cuts short, so the read fails
  // instead of answering a repaired text.
  write_file(root_ / "Bad" / "notes.md", "ok \xC3");
  EXPECT_EQ(fails("read_notes", {{"relFolderPath", "Bad"}}), "stream did not contain valid UTF-8");
  EXPECT_EQ(fails("write_notes", {{"relFolderPath", "/etc"}, {"content", "x"}}), "Invalid path");
  // A path that exists but is a plain file gets its own error, apart from the one for a missing
  // folder.
  write_file(root_ / "plain", "x");
  EXPECT_EQ(fails("write_notes", {{"relFolderPath", "plain"}, {"content", "x"}}),
            "Not a directory");
}

TEST_F(NotesCommentsTest, CommentsAreWrittenIndentedInOrderAndCounted) {
  EXPECT_EQ(ok("read_comments", {{"relFolderPath", "S"}}), nlohmann::json::array());
  fs::create_directories(root_ / "S");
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
  // Uses the raw answer because a parsed object would lose the key order being checked.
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
  // rfind from position 0 is a prefix test, so whatever the reader adds after this text, such as a
  // position, does not matter here.
  EXPECT_EQ(object_text.rfind("invalid type: map, expected a sequence", 0), 0u) << object_text;
  write_file(root_ / "S" / "comments.json", R"([{"id":"x"}])");
  EXPECT_NE(fails("read_comments", {{"relFolderPath", "S"}}).find("missing field"),
            std::string::npos);
  // The path steps into a, back to the vault root and then above it, so it is rejected for its
  // form before the missing folder counts.
  EXPECT_EQ(fails("read_comments", {{"relFolderPath", "a/../../b"}}), "Invalid path");
}

nlohmann::json comment(const std::string& id, const std::string& text, int64_t updated_at) {
  return {{"id", id},     {"line", 3},         {"linePreview", "temp 20"},
          {"text", text}, {"createdAt", 1000}, {"updatedAt", updated_at}};
}

// A page still naming a folder that was renamed, moved or deleted meanwhile:
// every write is refused with the place it named, and no folder appears.
TEST_F(NotesCommentsTest, WritesNamingAFolderThatIsNotThereAreRefusedAndMakeNothing) {
  const auto none = nlohmann::json::array();
  const auto one = nlohmann::json::array({comment("c_1", "x", 1)});
  // In both paths the parent is missing too, so a write that created folders on the way would show
  // up at either level.
  for (const std::string rel : {"Inbox/reopen-1", "New/Deep"}) {
    SCOPED_TRACE(rel);
    struct Case {
      const char* command;
      nlohmann::json args;
    };
    // The edits carry an empty readText and an empty seen list, which fit a folder without files.
    // The refusal can therefore only come from the missing folder and not from a stale read.
    const std::vector<Case> cases = {
        {"write_notes", {{"relFolderPath", rel}, {"content", "typed"}}},
        {"edit_notes", {{"relFolderPath", rel}, {"readText", ""}, {"content", "typed"}}},
        {"write_comments", {{"relFolderPath", rel}, {"comments", one}}},
        {"edit_comments", {{"relFolderPath", rel}, {"put", one}, {"remove", none}, {"seen", none}}},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.command);
      EXPECT_EQ(fails(c.command, c.args), "No recording at " + rel);
    }
    // Checking the parent covers the folder itself as well, since it cannot exist without it.
    EXPECT_FALSE(fs::exists(root_ / fs::path(rel).parent_path()));
  }
  // Eight refused writes, four commands for two folders, must not send other windows an event.
  EXPECT_EQ(app_.count("notes-changed"), 0u);
  EXPECT_EQ(app_.count("comments-changed"), 0u);
}

TEST_F(NotesCommentsTest, NotesSavedOverTheTextLastReadAreRefusedOnceAnotherWindowChangedThem) {
  fs::create_directories(root_ / "S");
  // Returns the answer unchecked, because the test needs both accepted and refused saves from it.
  const auto save = [&](const std::string& read_text, const std::string& content) {
    return call("edit_notes",
                {{"relFolderPath", "S"}, {"readText", read_text}, {"content", content}});
  };
  // No notes.md yet reads as "".
  auto first = save("", "window A");
  ASSERT_TRUE(first) << first.error().text;
  EXPECT_EQ(nlohmann::json::parse(*first), "S");
  EXPECT_EQ(columns().first, 1);
  // Window B read "" too and saves later: refused, A's text stays.
  auto stale = save("", "window B");
  // The save claims to have read "", but the file now holds "window A", so the two no longer
  // match.
  ASSERT_FALSE(stale);
  EXPECT_EQ(stale.error().text, "The notes were changed elsewhere since they were read");
  EXPECT_EQ(read_file(root_ / "S" / "notes.md"), "window A");
  // Having read A's text, B saves over it.
  ASSERT_TRUE(save("window A", "window A\nand B"));
  EXPECT_EQ(read_file(root_ / "S" / "notes.md"), "window A\nand B");
  // write_notes replaces whatever is there; every saved change is told.
  ok("write_notes", {{"relFolderPath", "S"}, {"content", "last"}});
  const auto changed = app_.payloads("notes-changed");
  // Three writes went through: A's save, B's second save and write_notes. The refused save in
  // between adds no event.
  ASSERT_EQ(changed.size(), 3u);
  for (const auto& payload : changed) {
    EXPECT_EQ(nlohmann::json::parse(payload), (nlohmann::json{{"relFolderPath", "S"}}));
  }
}

// Two windows hold one comment as `c_1` at updatedAt 1; window A has changed
// it (or deleted it) before window B's edit arrives.
TEST_F(NotesCommentsTest, ACommentEditOfACopyThatChangedSinceItWasReadIsRefused) {
  const auto none = nlohmann::json::array();
  // Taking a vector keeps a single item wrapped in an array, which is the form put, remove and
  // seen need.
  const auto list = [](std::vector<nlohmann::json> items) { return nlohmann::json(items); };
  const auto seen = comment("c_1", "original", 1);
  // B's updatedAt of 20 is later than A's 10, yet B is refused in the first case: the later time
  // does not win, the copy B had seen must still be the stored one.
  const auto by_b = comment("c_1", "B's text", 20);
  struct Case {
    const char* what;
    nlohmann::json on_disk;  // after window A's change
    nlohmann::json put, remove, seen;
    std::string refusal;  // "" when the edit is applied
  };
  // The check is made per comment. Deleting c_1 when it is already gone is accepted, since the
  // result is what was asked for, and adding c_2 needs no seen entry even though c_1 beside it has
  // changed.
  const std::vector<Case> cases = {
      {"an edit of an edited comment", list({comment("c_1", "A's text", 10)}), list({by_b}), none,
       list({seen}), "This comment was changed elsewhere since it was read"},
      {"an edit of a deleted comment", none, list({by_b}), none, list({seen}),
       "This comment was deleted elsewhere since it was read"},
      {"a delete of an edited comment", list({comment("c_1", "A's text", 10)}), none, list({"c_1"}),
       list({seen}), "This comment was changed elsewhere since it was read"},
      {"a delete of a deleted comment", none, none, list({"c_1"}), list({seen}), ""},
      {"an edit of the comment as it is", list({seen}), list({by_b}), none, list({seen}), ""},
      {"a new comment beside an edited one", list({comment("c_1", "A's text", 10)}),
       list({comment("c_2", "new", 30)}), none, none, ""},
  };
  fs::create_directories(root_ / "S");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = c.on_disk.dump(2);
    write_file(root_ / "S" / "comments.json", before);
    auto answer =
        call("edit_comments",
             {{"relFolderPath", "S"}, {"put", c.put}, {"remove", c.remove}, {"seen", c.seen}});
    // For an accepted edit only the success is checked here; the file comparison below is for
    // refusals, which must leave every byte in place.
    if (c.refusal.empty()) {
      EXPECT_TRUE(answer) << answer.error().text;
      continue;
    }
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().text, c.refusal);
    EXPECT_EQ(read_file(root_ / "S" / "comments.json"), before);
  }
}

}  // namespace
}  // namespace vellox::vault::testing
