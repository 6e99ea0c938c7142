/*
 * Keeps the session index in SQLite. open() connects, creates missing tables and stamps the
 * version before it hands out an object, so the other methods can count on the schema. Statements
 * run inside guarded(), which turns exceptions into a Result; insert_session returns it, while the
 * later updates drop it.
 */
#include "vault/index_db.hpp"

#include <SQLiteCpp/SQLiteCpp.h>

#include <utility>

namespace vellox::vault {
namespace {

// How long a statement waits for a lock held by another connection before it fails as busy.
constexpr int kBusyTimeoutMs = 5000;

// IF NOT EXISTS leaves a table that is already there as it is, so a column added here would not
// reach existing databases.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS sessions ("
    "id TEXT PRIMARY KEY, "
    "folder_path TEXT NOT NULL UNIQUE, "
    "name TEXT NOT NULL, "
    "port_name TEXT, "
    "device_id TEXT, "
    "baud_rate INTEGER, "
    "started_at INTEGER, "
    "ended_at INTEGER, "
    "line_count INTEGER DEFAULT 0, "
    "byte_count INTEGER DEFAULT 0, "
    "comment_count INTEGER DEFAULT 0, "
    "has_notes INTEGER DEFAULT 0, "
    "indexed_at INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS folders ("
    "path TEXT PRIMARY KEY, parent_path TEXT, display_order INTEGER);"
    "CREATE TABLE IF NOT EXISTS saved_commands ("
    "id INTEGER PRIMARY KEY, label TEXT NOT NULL, payload TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS app_settings ("
    "key TEXT PRIMARY KEY, value TEXT NOT NULL);";

// Runs `body`, turning SQLiteCpp's exceptions into the engine's text.
template <class Body>
Result<> guarded(Body&& body) {
  try {
    body();
    return {};
  } catch (const std::exception& e) {
    return Error{e.what()};
  }
}

Result<int64_t> query_user_version(SQLite::Database& db) {
  try {
    SQLite::Statement query(db, "PRAGMA user_version");
    if (!query.executeStep()) return Error{"PRAGMA user_version returned no row"};
    return query.getColumn(0).getInt64();
  } catch (const std::exception& e) {
    return Error{e.what()};
  }
}

}  // namespace

IndexDb::IndexDb(std::unique_ptr<SQLite::Database> db) : db_(std::move(db)) {}
// Defined here because the header only declares SQLite::Database, and deleting it through the
// unique_ptr needs the full type.
IndexDb::~IndexDb() = default;

Result<std::unique_ptr<IndexDb>> IndexDb::open(const std::filesystem::path& file) {
  // SQLite takes a C string: a NUL inside the path would silently name another file.
  if (file.native().find('\0') != std::string::npos) return Error{"unable to open database file"};
  std::unique_ptr<SQLite::Database> db;
  auto opened = guarded([&] {
    db = std::make_unique<SQLite::Database>(
        file,
        SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_URI | SQLite::OPEN_NOMUTEX,
        kBusyTimeoutMs);
  });
  if (!opened) return opened.error();
  if (auto schema = guarded([&] { db->exec(kSchema); }); !schema) return schema.error();
  auto version = query_user_version(*db);
  if (!version) return version.error();
  // A new file reads 0 and becomes 1; a file already at 2 keeps its 2.
  if (*version <= 0) {
    if (auto set = guarded([&] { db->exec("PRAGMA user_version = 1;"); }); !set) return set.error();
  }
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<IndexDb>(new IndexDb(std::move(db)));
}

Result<> IndexDb::insert_session(const SessionRow& row) {
  return guarded([&] {
    // REPLACE first deletes any row with the same id or the same folder_path. Columns not listed
    // then start afresh: line_count, comment_count and has_notes at 0, ended_at at NULL.
    SQLite::Statement insert(*db_,
                             "INSERT OR REPLACE INTO sessions (id, folder_path, name, port_name, "
                             "device_id, baud_rate, started_at, indexed_at) "
                             "VALUES (?1,?2,?3,?4,?5,?6,?7,?8)");
    insert.bind(1, row.id);
    insert.bind(2, row.folder_path);
    insert.bind(3, row.name);
    insert.bind(4, row.port_name);
    if (row.device_id) {
      insert.bind(5, *row.device_id);
    } else {
      insert.bind(5);  // NULL
    }
    // Widened to a signed 64-bit value, so a rate above 2147483647 does not turn negative.
    insert.bind(6, static_cast<int64_t>(row.baud_rate));
    insert.bind(7, row.started_at);
    insert.bind(8, row.started_at);
    insert.exec();
  });
}

// The new path comes first and the old one last; all are strings, so a swapped call still
// compiles. If another row already holds `new_path`, the UNIQUE rule fails the update and the row
// keeps its old path and name.
void IndexDb::rename_session(const std::string& new_path, const std::string& new_name,
                             const std::string& old_path) {
  (void)guarded([&] {
    SQLite::Statement update(
        *db_, "UPDATE sessions SET folder_path = ?1, name = ?2 WHERE folder_path = ?3");
    update.bind(1, new_path);
    update.bind(2, new_name);
    update.bind(3, old_path);
    update.exec();
  });
}

// Changes the path alone and leaves the name. Only an exact match moves: "Inbox/a" does not carry
// "Inbox/a/b" along.
void IndexDb::move_session(const std::string& new_path, const std::string& old_path) {
  (void)guarded([&] {
    SQLite::Statement update(*db_, "UPDATE sessions SET folder_path = ?1 WHERE folder_path = ?2");
    update.bind(1, new_path);
    update.bind(2, old_path);
    update.exec();
  });
}

void IndexDb::delete_session(const std::string& path) {
  (void)guarded([&] {
    SQLite::Statement remove(*db_, "DELETE FROM sessions WHERE folder_path = ?1");
    remove.bind(1, path);
    remove.exec();
  });
}

// Only ever sets the flag; in this class it returns to 0 when insert_session replaces the row.
void IndexDb::mark_has_notes(const std::string& path) {
  (void)guarded([&] {
    SQLite::Statement update(*db_, "UPDATE sessions SET has_notes = 1 WHERE folder_path = ?1");
    update.bind(1, path);
    update.exec();
  });
}

// Stores `count` as the new total, not as an amount to add, so repeating a call changes nothing.
void IndexDb::set_comment_count(int64_t count, const std::string& path) {
  (void)guarded([&] {
    SQLite::Statement update(*db_, "UPDATE sessions SET comment_count = ?1 WHERE folder_path = ?2");
    update.bind(1, count);
    update.bind(2, path);
    update.exec();
  });
}

}  // namespace vellox::vault
