#pragma once
// The vault's index database (.lumadorix/index.sqlite): the schema of version 1
// and every statement the system runs on it, each prepared, bound with ?N
// parameters and stepped once. Not thread-safe: VaultState's index lock
// serialises every use (the connection is opened without SQLite's own mutex).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/result.hpp"

namespace SQLite {
class Database;
}

namespace vellox::vault {

// One row of `sessions` as create_session_folder writes it.
struct SessionRow {
  std::string id;
  std::string folder_path;
  std::string name;
  std::string port_name;
  std::optional<std::string> device_id;
  uint32_t baud_rate = 0;
  int64_t started_at = 0;  // also written as indexed_at
};

class IndexDb {
 public:
  // Opens (creating when missing) the database file `file`, creates the four
  // tables when missing and sets user_version to 1 when it is 0 or less.
  // Fails with the database engine's text.
  [[nodiscard]] static Result<std::unique_ptr<IndexDb>> open(const std::filesystem::path& file);

  ~IndexDb();
  IndexDb(const IndexDb&) = delete;
  IndexDb& operator=(const IndexDb&) = delete;

  // INSERT OR REPLACE of one session row; fails with the engine's text.
  [[nodiscard]] Result<> insert_session(const SessionRow& row);

  // Best-effort updates: a failure is ignored. Each matches the row whose
  // folder_path equals the given path exactly.
  void rename_session(const std::string& new_path, const std::string& new_name,
                      const std::string& old_path);
  void move_session(const std::string& new_path, const std::string& old_path);
  void delete_session(const std::string& path);
  void mark_has_notes(const std::string& path);
  void set_comment_count(int64_t count, const std::string& path);

 private:
  explicit IndexDb(std::unique_ptr<SQLite::Database> db);
  std::unique_ptr<SQLite::Database> db_;
};

}  // namespace vellox::vault
