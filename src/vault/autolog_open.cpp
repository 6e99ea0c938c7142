/*
 * Opens a port and gives open_port a callback that creates the Auto Log folder when the session
 * needs one. The callback leaves its outcome in two locals captured by reference, which then
 * decide the answer on success and the clean-up on failure.
 */
#include "vault/autolog_open.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "serial/port_commands.hpp"
#include "vault/autolog.hpp"
#include "vault/session_logging.hpp"

namespace vellox::vault {
namespace fs = std::filesystem;

namespace {

void tell_no_recording(const std::string& port_name, const std::string& reason) {
  std::fputs(fmt::format("[autolog] {} opens unrecorded: {}\n", port_name, reason).c_str(), stderr);
}

}  // namespace

Result<std::optional<std::string>> open_port_with_autolog(
    core::AppHandle& app, const serial::SerialState& sessions, const VaultState& vault,
    serial::PortLister& lister, const std::string& port_name, serial::PortSettings settings,
    serial::OpeningListener on_opened) {
  std::optional<std::string> made_rel;
  std::optional<fs::path> made_folder;
  // Copied out first, because `settings` has been moved into the call by the time `make` needs the
  // rate.
  const uint32_t baud_rate = settings.baud_rate;
  auto make = [&]() -> std::optional<serial::NewRecording> {
    auto made = create_autolog_recording(vault, port_name,
                                         serial::port_device_id(lister, port_name), baud_rate);
    // Having no folder is no error for the port: the reason is printed and the empty answer lets
    // it open unrecorded.
    if (!made) {
      tell_no_recording(port_name, made.error().text);
      return std::nullopt;
    }
    // The session keeps the folder as joined onto the vault root, as a page's folder is.
    auto folder = recording_folder(vault.root(), made->rel_path);
    if (!folder) {
      tell_no_recording(port_name, folder.error().text);
      return std::nullopt;
    }
    // Set only once both steps have succeeded, so the caller is never told of a folder that the
    // session did not get.
    made_rel = std::move(made->rel_path);
    made_folder = *folder;
    return serial::NewRecording{std::move(*folder), std::move(made->lock)};
  };
  auto opened = serial::open_port(app, sessions, lister, port_name, std::move(settings),
                                  std::nullopt, make, std::move(on_opened));
  if (!opened) {
    // Made for a session that did not start after all (another opening of the key came first).
    std::error_code ec;
    if (made_folder) fs::remove_all(*made_folder, ec);
    return opened.error();
  }
  return made_rel;
}

}  // namespace vellox::vault
