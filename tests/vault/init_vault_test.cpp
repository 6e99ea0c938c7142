// init_vault, the vault's layout on disk and its index database, and the
// "Vault not initialized" rule of every vault command.

#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <string>
#include <vector>

#include "vault_fixture.hpp"

namespace vellox::vault::testing {
namespace {

// Sorting by rowid lists tables in the order they were created, so the expected lists below check
// that order as well as the names.
std::vector<std::string> table_names(const fs::path& file) {
  SQLite::Database db(file, SQLite::OPEN_READONLY);
  SQLite::Statement q(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid");
  std::vector<std::string> names;
  while (q.executeStep()) names.push_back(q.getColumn(0).getString());
  return names;
}

int64_t user_version(const fs::path& file) {
  SQLite::Database db(file, SQLite::OPEN_READONLY);
  SQLite::Statement q(db, "PRAGMA user_version");
  q.executeStep();
  return q.getColumn(0).getInt64();
}

using InitVaultTest = VaultTest;

// No vault is opened here, so each call meets an empty state. The arguments are complete for their
// commands, which keeps a complaint about a missing argument from standing in for the expected
// text.
TEST_F(InitVaultTest, EveryVaultCommandFailsBeforeInitVault) {
  const nlohmann::json comment = {{"id", "c_1"}, {"line", 0},      {"linePreview", ""},
                                  {"text", "t"}, {"createdAt", 1}, {"updatedAt", 1}};
  const nlohmann::json macro = {{"id", "m_1"}, {"label", "l"}, {"payload", "p"}, {"mode", "text"}};
  const std::vector<std::pair<std::string, nlohmann::json>> calls = {
      {"get_vault_tree", nlohmann::json::object()},
      {"create_folder", {{"parentPath", ""}, {"name", "x"}}},
      {"rename_item", {{"relPath", "a"}, {"newName", "b"}}},
      {"move_item", {{"relPath", "a"}, {"newParent", ""}}},
      {"delete_item", {{"relPath", "a"}}},
      {"open_in_finder", {{"relPath", "a"}}},
      {"read_log", {{"relFolderPath", "a"}}},
      {"read_notes", {{"relFolderPath", "a"}}},
      {"write_notes", {{"relFolderPath", "a"}, {"content", ""}}},
      {"edit_notes", {{"relFolderPath", "a"}, {"readText", ""}, {"content", ""}}},
      {"read_comments", {{"relFolderPath", "a"}}},
      {"write_comments", {{"relFolderPath", "a"}, {"comments", nlohmann::json::array({comment})}}},
      {"create_session_folder", {{"portName", "COM3"}, {"baudRate", 9600}, {"parentRelPath", ""}}},
      {"create_autolog_folder", {{"portName", "COM3"}, {"baudRate", 9600}}},
      {"save_autolog", {{"portName", "COM3"}, {"oldRelPath", "Auto Log/x"}, {"newName", "n"}}},
      {"discard_autolog", {{"relPath", "Auto Log/x"}}},
      {"scan_autolog_orphans", nlohmann::json::object()},
      {"recover_autolog_orphan", {{"relPath", "Auto Log/x"}, {"newName", "n"}}},
      {"list_macros", nlohmann::json::object()},
      {"save_macro", {{"entry", macro}}},
      {"delete_macro", {{"id", "m_1"}}},
      {"reorder_macros", {{"ids", {"m_1"}}}},
  };
  for (const auto& [command, args] : calls) {
    SCOPED_TRACE(command);
    // A name missing from the table is recorded as a failure and skipped, so the remaining
    // commands are still checked; a fatal assertion would end the test at the first one.
    if (table_.find(command) == nullptr) {
      ADD_FAILURE() << command << " is not in the command table";
      continue;
    }
    EXPECT_EQ(fails(command, args), "Vault not initialized");
  }
  // A refused command must also leave no trace on disk, not even the vault's root folder.
  EXPECT_FALSE(fs::exists(root_));
}

TEST_F(InitVaultTest, CreatesTheLayoutAndAFreshIndexOfVersionOne) {
  open_vault();
  EXPECT_TRUE(fs::is_directory(root_ / ".lumadorix"));
  EXPECT_TRUE(fs::is_directory(root_ / "Auto Log"));
  EXPECT_FALSE(fs::exists(root_ / "Inbox"));
  const auto db = root_ / ".lumadorix" / "index.sqlite";
  ASSERT_TRUE(fs::is_regular_file(db));
  // Creation order on an empty database; the test with an existing `folders` table gets a
  // different order.
  EXPECT_EQ(table_names(db),
            (std::vector<std::string>{"sessions", "folders", "saved_commands", "app_settings"}));
  EXPECT_EQ(user_version(db), 1);
  EXPECT_EQ(state_.root(), root_);

  SQLite::Database check(db, SQLite::OPEN_READONLY);
  // `notnull` is quoted because it is also an SQLite keyword. Ordering by cid gives the columns in
  // declared order, so a column moved within the table fails the comparison too.
  SQLite::Statement columns(check,
                            "SELECT name, type, \"notnull\", dflt_value, pk "
                            "FROM pragma_table_info('sessions') ORDER BY cid");
  std::vector<std::string> described;
  while (columns.executeStep()) {
    // Each column becomes one string of name, type and the flags that apply. For `line_count` the
    // row holds INTEGER, 0, "0" and 0, which gives "line_count INTEGER DEFAULT 0". A null default
    // means none was declared, so it adds nothing.
    described.push_back(
        columns.getColumn(0).getString() + " " + columns.getColumn(1).getString() +
        (columns.getColumn(2).getInt() ? " NOT NULL" : "") +
        (columns.getColumn(3).isNull() ? "" : " DEFAULT " + columns.getColumn(3).getString()) +
        (columns.getColumn(4).getInt() ? " PK" : ""));
  }
  EXPECT_EQ(described, (std::vector<std::string>{
                           "id TEXT PK", "folder_path TEXT NOT NULL", "name TEXT NOT NULL",
                           "port_name TEXT", "device_id TEXT", "baud_rate INTEGER",
                           "started_at INTEGER", "ended_at INTEGER", "line_count INTEGER DEFAULT 0",
                           "byte_count INTEGER DEFAULT 0", "comment_count INTEGER DEFAULT 0",
                           "has_notes INTEGER DEFAULT 0", "indexed_at INTEGER NOT NULL"}));
}

TEST_F(InitVaultTest, SecondInitKeepsRowsAndVersion) {
  open_vault();
  insert_row("Work/a", "a");
  // Opening the same root again must find the existing index and keep it: had the tables been made
  // anew, the row inserted above would be gone.
  open_vault();
  EXPECT_EQ(session_rows(), (std::vector<std::pair<std::string, std::string>>{{"Work/a", "a"}}));
  EXPECT_EQ(user_version(root_ / ".lumadorix" / "index.sqlite"), 1);
}

// Version 5 stays 5, while 0 and -3 both become 1. The missing tables are added in all three
// cases, version 5 included, and an existing table is never reshaped.
TEST_F(InitVaultTest, LeavesOtherVersionsAndAddsMissingTablesToVersionZero) {
  struct Case {
    int64_t version_before;
    int64_t version_after;
  };
  for (const Case c : {Case{5, 5}, Case{0, 1}, Case{-3, 1}}) {
    SCOPED_TRACE(c.version_before);
    // A new directory for each case keeps the index written by one case from being found by the
    // next.
    TempDir dir;
    const auto db_file = dir.path() / ".lumadorix" / "index.sqlite";
    // SQLite creates a missing database file but not the directories above it.
    fs::create_directories(db_file.parent_path());
    {
      // The inner block closes this connection before init_vault opens the same file.
      SQLite::Database other(db_file, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
      other.exec("CREATE TABLE folders (something_else TEXT)");
      other.exec("PRAGMA user_version = " + std::to_string(c.version_before));
    }
    ok("init_vault", {{"vaultPath", dir.path().string()}});
    EXPECT_EQ(user_version(db_file), c.version_after);
    // `folders` comes first because it was there before init_vault ran; the other three follow in
    // their usual order.
    EXPECT_EQ(table_names(db_file),
              (std::vector<std::string>{"folders", "sessions", "saved_commands", "app_settings"}));
    SQLite::Database check(db_file, SQLite::OPEN_READONLY);
    SQLite::Statement columns(check, "SELECT name FROM pragma_table_info('folders')");
    // Fatal, because reading a column without a row would throw.
    ASSERT_TRUE(columns.executeStep());
    EXPECT_EQ(columns.getColumn(0).getString(), "something_else");  // left as it was
    EXPECT_FALSE(columns.executeStep());
  }
}

// A failed init_vault must not half switch vaults. The root stays the former one, and a folder
// made afterwards lands in it.
TEST_F(InitVaultTest, AFileThatIsNotADatabaseFailsAndKeepsTheOpenVault) {
  open_vault();
  TempDir other;
  // The file lacks the header SQLite expects, so it is rejected when its content is first read,
  // with SQLite's own error text.
  write_file(other.path() / ".lumadorix" / "index.sqlite", std::string(4096, 'x'));
  EXPECT_EQ(fails("init_vault", {{"vaultPath", other.path().string()}}), "file is not a database");
  EXPECT_EQ(state_.root(), root_);
  ok("create_folder", {{"parentPath", ""}, {"name", "still here"}});
  EXPECT_TRUE(fs::is_directory(root_ / "still here"));
}

TEST_F(InitVaultTest, FileSystemFailuresAreReportedWithTheSystemText) {
  write_file(tmp_.path() / "plain-file", "x");
  EXPECT_EQ(fails("init_vault", {{"vaultPath", (tmp_.path() / "plain-file" / "Vault").string()}}),
            "Not a directory");
  // The explicit length 9 counts six characters, the NUL and two more. Without it the string would
  // end at the NUL and name the ordinary path /tmp/x.
  EXPECT_EQ(fails("init_vault", {{"vaultPath", std::string("/tmp/x\0/y", 9)}}), "Invalid argument");
  // No vault was open before, so after both failures there must still be no root.
  EXPECT_FALSE(state_.root());
}

}  // namespace
}  // namespace vellox::vault::testing
