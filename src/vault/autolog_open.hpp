#pragma once
// Opening a port with an automatic recording: the device first, then the
// recording's Auto Log folder, made and marked as recorded (its recording
// lock held from the moment it exists) before the session reads its first
// chunk. The port records from its first byte, and a port that cannot be
// opened (held by another program, missing) leaves nothing in the vault.
// Runs on the port's writer, like open_port.

#include <optional>
#include <string>

#include "core/app_handle.hpp"
#include "core/result.hpp"
#include "serial/open_session.hpp"
#include "serial/port_lister.hpp"
#include "serial/port_settings.hpp"
#include "serial/serial_state.hpp"
#include "vault/vault_state.hpp"

namespace vellox::vault {

// Opens `port_name` as open_port does, recording into a new Auto Log folder
// (as create_autolog_folder makes it, for the settings' baud rate). Answers the
// folder ("Auto Log/…"), or none when no folder could be made (no vault, a
// file-system error): the port is then open, unrecorded, and the reason goes to
// standard error. Fails with open_port's texts, leaving no folder.
// `on_opened` is told the new session before its first chunk is read.
[[nodiscard]] Result<std::optional<std::string>> open_port_with_autolog(
    core::AppHandle& app, const serial::SerialState& sessions, const VaultState& vault,
    serial::PortLister& lister, const std::string& port_name, serial::PortSettings settings,
    serial::OpeningListener on_opened = nullptr);

}  // namespace vellox::vault
