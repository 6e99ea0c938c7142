// A recording process for the crash-recovery test: opens the vault and the
// port given on the command line, records the port automatically, prints the
// recording's folder and waits to be killed.
//   vault_recorder <vault root> <port path>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

#include "app/app_state.hpp"
#include "app/command_table.hpp"
#include "support/silent_app.hpp"
#include "vault/vault_state.hpp"

int main(int argc, char** argv) {
  using vellox::app::Call;
  if (argc != 3) return 2;
  const std::string root = argv[1];
  const std::string port = argv[2];
  vellox::testing::SilentApp app;
  auto state = vellox::app::AppState::create();
  vellox::vault::VaultState vault;
  const auto table = vellox::app::build_command_table();
  auto run = [&](std::string_view command, const nlohmann::json& args) {
    Call call(command, &args, app, state, vault);
    auto answer = table.find(command)->entry(call);
    if (!answer) {
      std::fprintf(stderr, "%s: %s\n", std::string(command).c_str(), answer.error().text.c_str());
      std::exit(1);
    }
    return nlohmann::json::parse(*answer);
  };
  run("init_vault", {{"vaultPath", root}});
  run("open_port", {{"portName", port},
                    {"baudRate", 115200u},
                    {"dataBits", 8u},
                    {"parity", "none"},
                    {"stopBits", 1u},
                    {"flowControl", "none"}});
  const auto rel = run("create_autolog_folder", {{"portName", port}, {"baudRate", 115200u}});
  run("start_logging", {{"portName", port}, {"relFolderPath", rel}});
  std::printf("%s\n", rel.get<std::string>().c_str());
  std::fflush(stdout);
  for (;;) ::pause();
}
