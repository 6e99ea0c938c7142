/*
 * Connects the pages' updater commands to the updater. Each command gathers its settings on the
 * calling thread, rejects at once if they are incomplete, and otherwise moves the call into a
 * detached thread that does the blocking work and answers it. Each path ends in one reject or
 * resolve.
 */
#include "notice/updater_facility.hpp"

#include <optional>
#include <string>
#include <thread>

#include "notice/network_settings.hpp"
#include "notice/program_file.hpp"
#include "shell/program_path.hpp"

namespace vellox::notice {
namespace {

// Only the first configured endpoint is used, with no fallback to the others. Size limits and the
// manifest deadline keep their defaults from UpdaterSettings.
Result<UpdaterSettings> installed_settings(const shell::FacilityCall& call) {
  const shell::UpdaterSettings& configured = call.shell->updater_settings();
  // Must precede front(), which is undefined on an empty list.
  if (configured.endpoints.empty()) return Error{"no update endpoint is configured"};
  if (shell::program_path().empty()) return Error{"the program file is not known"};
  UpdaterSettings settings;
  settings.endpoint = configured.endpoints.front();
  settings.pubkey = configured.pubkey;
  settings.extra_ca_file = network_settings().extra_ca_file;
  settings.current_version = call.shell->app().version();
  settings.platform = std::string(update_platform_key());
  settings.program_file = shell::program_path();
  return settings;
}

// Arguments that are not an object, a missing `version` and a null one all mean that any offered
// version will do; a value of another type is an error.
Result<std::optional<std::string>> expected_version(const shell::FacilityCall& call) {
  if (!call.args.is_object()) return std::optional<std::string>{};
  auto it = call.args.find("version");
  if (it == call.args.end() || it->is_null()) return std::optional<std::string>{};
  if (!it->is_string()) {
    return Error{"invalid args `version` for command `download_and_install`: expected a string"};
  }
  return std::optional<std::string>(it->get<std::string>());
}

}  // namespace

void updater_check(shell::FacilityCall call) {
  auto settings = installed_settings(call);
  if (!settings) return call.reject(settings.error().text);
  answer_update_check(std::move(call), std::move(*settings));
}

void updater_download_and_install(shell::FacilityCall call) {
  auto settings = installed_settings(call);
  if (!settings) return call.reject(settings.error().text);
  answer_download_and_install(std::move(call), std::move(*settings));
}

void answer_update_check(shell::FacilityCall call, UpdaterSettings settings) {
  // The thread outlives this function, so it owns both the call and the settings.
  std::thread([call = std::move(call), settings = std::move(settings)] {
    auto update = check_for_update(settings);
    if (!update) return call.reject(update.error().text);
    // By default dump throws on invalid UTF-8, and an exception leaving the thread would end the
    // process; `replace` substitutes the bad bytes instead.
    call.resolve(update->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  }).detach();
}

void answer_download_and_install(shell::FacilityCall call, UpdaterSettings settings) {
  // The channel and the expected version are taken out here, while `call` is still whole and
  // before any thread starts.
  auto channel = call.channel("onEvent");
  if (!channel) return call.reject(channel.error().text);
  auto expected = expected_version(call);
  if (!expected) return call.reject(expected.error().text);

  std::thread([call = std::move(call), send = std::move(*channel), settings = std::move(settings),
               expected = std::move(*expected)] {
    // Borrowing `send` is enough, since the download runs to its end on this thread while the
    // capture lives.
    auto events = [&send](const nlohmann::json& event) { send(event.dump()); };
    auto installed = download_and_install_update(settings, events, expected);
    if (!installed) return call.reject(installed.error().text);
    call.resolve_null();
  }).detach();
}

}  // namespace vellox::notice
