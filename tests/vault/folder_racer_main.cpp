// A process for the folder race test: opens the vault, says "ready", waits for
// a line on its standard input, then makes new folders with the given command
// as fast as it can and prints the answer of each (or "error: " and its text).
//   vault_folder_racer <vault root> <create_autolog_folder|create_session_folder> <count>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "app/app_state.hpp"
#include "app/command_table.hpp"
#include "support/silent_app.hpp"
#include "vault/vault_state.hpp"

int main(int argc, char** argv) {
  using vellox::app::Call;
  if (argc != 4) return 2;
  const std::string root = argv[1];
  const std::string command = argv[2];
  const int count = std::atoi(argv[3]);
  vellox::testing::SilentApp app;
  auto state = vellox::app::AppState::create();
  vellox::vault::VaultState vault;
  const auto table = vellox::app::build_command_table();
  auto run = [&](std::string_view name, const nlohmann::json& args) {
    Call call(name, &args, app, state, vault);
    return table.find(name)->entry(call);
  };
  if (!run("init_vault", {{"vaultPath", root}})) return 1;
  std::printf("ready\n");
  std::fflush(stdout);
  std::string go;
  std::getline(std::cin, go);

  const nlohmann::json args =
      command == "create_autolog_folder"
          ? nlohmann::json{{"portName", "/dev/ttyRACE"}, {"baudRate", 9600}}
          : nlohmann::json{
                {"portName", "/dev/ttyRACE"}, {"baudRate", 9600}, {"parentRelPath", "Race"}};
  for (int i = 0; i < count; ++i) {
    auto answer = run(command, args);
    if (answer) {
      std::printf("%s\n", nlohmann::json::parse(*answer).get<std::string>().c_str());
    } else {
      std::printf("error: %s\n", answer.error().text.c_str());
    }
  }
  return 0;
}
