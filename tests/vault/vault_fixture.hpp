#pragma once
// A temporary vault for tests: a fresh folder, a VaultState, an application
// handle that records every emitted event, and the program's command table to
// call commands by name with JSON arguments, as the user interface does.

#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <boost/asio/thread_pool.hpp>
#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app_state.hpp"
#include "app/command_table.hpp"
#include "core/app_handle.hpp"
#include "support/test_app.hpp"
#include "vault/vault_state.hpp"

namespace vellox::vault::testing {

namespace fs = std::filesystem;

// A folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "vellox-vault-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  [[nodiscard]] const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

using RecordingApp = vellox::testing::TestApp;

// A session folder's metadata.json as the program writes it.
constexpr std::string_view kSessionMetadata = R"({
  "id": "s_0a1b2c3d",
  "name": "unnamed",
  "portName": "/dev/ttyUSB0",
  "deviceId": null,
  "baudRate": 115200,
  "dataBits": 8,
  "parity": "none",
  "stopBits": 1,
  "startedAt": 1700000000000,
  "endedAt": null,
  "lineCount": 0,
  "byteCount": 0
})";

inline std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const fs::path& p, std::string_view content) {
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// The fixture: `app` and `state` outlive nothing else; `root` is "<tmp>/Lumadorix/Vault".
class VaultTest : public ::testing::Test {
 protected:
  VaultTest() : table_(app::build_command_table()), app_state_(app::AppState::create()) {}

  // Calls `command` with `args`; the answer's JSON text or the failure text.
  core::Answer call(std::string_view command,
                    const nlohmann::json& args = nlohmann::json::object()) {
    const auto* entry = table_.find(command);
    if (entry == nullptr) return Error{"no such command"};
    // Through JSON text, as the user interface's arguments arrive.
    const auto parsed = nlohmann::json::parse(args.dump());
    app::Call c(command, &parsed, app_, app_state_, state_);
    return entry->entry(c);
  }
  // The parsed JSON answer of a call that must succeed.
  nlohmann::json ok(std::string_view command,
                    const nlohmann::json& args = nlohmann::json::object()) {
    auto answer = call(command, args);
    EXPECT_TRUE(answer) << command << ": " << answer.error().text;
    return answer ? nlohmann::json::parse(*answer) : nlohmann::json();
  }
  // The failure text of a call that must fail.
  std::string fails(std::string_view command,
                    const nlohmann::json& args = nlohmann::json::object()) {
    auto answer = call(command, args);
    EXPECT_FALSE(answer) << command << " answered " << (answer ? *answer : "");
    return answer ? std::string() : answer.error().text;
  }
  void open_vault() { ok("init_vault", {{"vaultPath", root_.string()}}); }

  // Rows of `sessions` as (folder_path, name) pairs, in rowid order.
  std::vector<std::pair<std::string, std::string>> session_rows() {
    SQLite::Database db(root_ / ".lumadorix" / "index.sqlite", SQLite::OPEN_READONLY);
    SQLite::Statement q(db, "SELECT folder_path, name FROM sessions ORDER BY rowid");
    std::vector<std::pair<std::string, std::string>> rows;
    while (q.executeStep())
      rows.emplace_back(q.getColumn(0).getString(), q.getColumn(1).getString());
    return rows;
  }

  // Adds a row to `sessions` as another run of create_session_folder would have.
  void insert_row(const std::string& folder_path, const std::string& name) {
    SQLite::Database db(root_ / ".lumadorix" / "index.sqlite", SQLite::OPEN_READWRITE);
    SQLite::Statement q(
        db, "INSERT INTO sessions (id, folder_path, name, indexed_at) VALUES (?1,?2,?3,0)");
    q.bind(1, "s_" + folder_path);
    q.bind(2, folder_path);
    q.bind(3, name);
    q.exec();
  }

  TempDir tmp_;
  fs::path root_ = tmp_.path() / "Lumadorix" / "Vault";
  RecordingApp app_;
  app::CommandTable table_;
  app::AppState app_state_;
  VaultState state_;  // declared last: destroyed first, stopping the watchers before `app_` goes
};

}  // namespace vellox::vault::testing
