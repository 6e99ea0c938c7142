// A recording process killed with SIGKILL leaves its recording in "Auto Log";
// the next start finds it and recovers every complete line.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "port_args.hpp"
#include "recorder_process.hpp"
#include "vault/log_reading.hpp"
#include "vault_fixture.hpp"

namespace vellox::vault::testing {
namespace {

using namespace std::chrono_literals;

TEST(CrashRecoveryTest, AKilledRecordingIsFoundAndRecoveredWithEveryCompleteLine) {
  TempDir tmp;
  const fs::path root = tmp.path() / "Vault";
  PtyPair pty;
  ASSERT_FALSE(pty.path().empty());
  Recorder recorder(root, pty.path());
  const std::string rel = recorder.first_line();
  ASSERT_EQ(rel.rfind("Auto Log/", 0), 0u) << "recorder said: " << rel;

  std::string written;
  for (int i = 0; i < 400; ++i) {
    const std::string line = fmt::format("reading {:04d}: {}\n", i, i * 13);
    pty.write(line);
    written += line;
    if (i % 50 == 0) std::this_thread::sleep_for(5ms);
  }
  // Wait until the recorder has logged it all, then kill it without warning.
  const fs::path log = root / rel / "log.jsonl";
  for (int i = 0; i < 500; ++i) {
    std::string got;
    for (const auto& entry : log_entries_of(read_file(log)))
      got += bytes_of_hex(entry.hex.value_or(""));
    if (got.size() >= written.size()) break;
    std::this_thread::sleep_for(20ms);
  }
  recorder.kill();
  // The kill may come in the middle of a line: here one is cut by hand.
  {
    std::ofstream torn(log, std::ios::app | std::ios::binary);
    torn << R"({"data":"lost","dir":"rx","hex":"6C 6F)";
  }

  // The next start.
  RecordingApp app;
  VaultState state;
  app::AppState app_state = app::AppState::create();
  const auto table = app::build_command_table();
  auto run = [&](std::string_view command, const nlohmann::json& args) {
    const auto parsed = nlohmann::json::parse(args.dump());
    app::Call call(command, &parsed, app, app_state, state);
    auto answer = table.find(command)->entry(call);
    EXPECT_TRUE(answer) << command << ": " << (answer ? "" : answer.error().text);
    return answer ? nlohmann::json::parse(*answer) : nlohmann::json();
  };
  run("init_vault", {{"vaultPath", root.string()}});
  EXPECT_EQ(run("scan_autolog_orphans", nlohmann::json::object()), nlohmann::json::array({rel}));
  const auto recovered =
      run("recover_autolog_orphan", {{"relPath", rel}, {"newName", "After crash"}});
  EXPECT_EQ(recovered, "Inbox/After crash");
  EXPECT_EQ(run("scan_autolog_orphans", nlohmann::json::object()), nlohmann::json::array());
  const auto entries = run("read_log", {{"relFolderPath", "Inbox/After crash"}});
  EXPECT_TRUE(received_bytes(entries) == written)
      << "recovered " << received_bytes(entries).size() << " of " << written.size() << " bytes";
  const auto meta =
      nlohmann::json::parse(read_file(root / "Inbox" / "After crash" / "metadata.json"));
  EXPECT_EQ(meta["name"], "After crash");
  EXPECT_EQ(meta["portName"], pty.path());
}

}  // namespace
}  // namespace vellox::vault::testing
