#pragma once
// The bodies of the port commands. Each finds its session by the port name it
// is given (the session key). The command table runs those of one port on that
// port's writer (port_writers.hpp), one at a time in the order they were
// called; the reader threads, the reconnect task, the WebSocket server and the
// other ports' writers share the same state meanwhile, under the locks of
// port_session.hpp. A body holds port_sessions only to look its session up
// (or, closing or resetting, to take it off the map), never across file or
// device work.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/app_handle.hpp"
#include "core/result.hpp"
#include "records/port_list_item.hpp"
#include "serial/open_session.hpp"
#include "serial/port_lister.hpp"
#include "serial/port_settings.hpp"
#include "serial/serial_state.hpp"
#include "serial/session_list.hpp"

namespace vellox::serial {

// The ports present now, in listing order, or the listing's failure text.
[[nodiscard]] Result<std::vector<records::PortListItem>> list_ports(PortLister& lister);

// Opens `port_name` as a session under the same key; a port listed as USB
// keeps its identity for the reconnect task. A failed listing means no identity.
// With `log_folder`, the session records into it from its first chunk on; with
// `make_recording`, into the folder it makes once the device is open.
// `on_opened` is told the new session before its first chunk is read.
[[nodiscard]] Result<> open_port(core::AppHandle& app, const SerialState& state, PortLister& lister,
                                 const std::string& port_name, PortSettings settings,
                                 std::optional<std::filesystem::path> log_folder = std::nullopt,
                                 RecordingMaker make_recording = nullptr,
                                 OpeningListener on_opened = nullptr);

// Closes the session, or forgets the lost port waiting under that key, and
// answers the opening that ended. "Port {} is not open" when it is neither.
[[nodiscard]] Result<Opening> close_port(const SerialState& state, const std::string& port_name);

// Closes the session, waits 150 ms for its reader to let go, and opens the
// device it was using again with the same settings, identity and recording,
// as the same opening: the recording waits meanwhile where a save finds it and
// moves it, and the reopened session goes on into its folder as it is then.
// When the device cannot be opened again, the recording ends with the session,
// the opening is lost and every window is told ("session-closed").
[[nodiscard]] Result<> reset_port(core::AppHandle& app, const SerialState& state,
                                  const std::string& port_name);

// Changes the baud rate, clears pending input, and keeps the rate for later
// reopens (a reset, or a reconnect of a device lost meanwhile).
[[nodiscard]] Result<> set_baud_rate(const SerialState& state, const std::string& port_name,
                                     uint32_t baud_rate);

// Write the text's UTF-8 bytes, or the bytes, and log one "tx" line while recording.
// "Port {} is not connected" when no session has the key. A write that fails
// after the device took part of the bytes logs that part and answers the
// write's text followed by the count, "Write timed out (15360 of 60000 bytes
// sent)". A "tx" line that cannot be written is announced with
// "recording-error" (and the next one written after that with
// "recording-resumed") as a received line's is; the send still succeeds.
[[nodiscard]] Result<> send_data(core::AppHandle& app, const SerialState& state,
                                 const std::string& port_name, const std::string& data);
[[nodiscard]] Result<> send_bytes(core::AppHandle& app, const SerialState& state,
                                  const std::string& port_name, std::span<const uint8_t> bytes);

// Sets a break and clears it 300 ms later on a thread of its own.
[[nodiscard]] Result<> send_break(const SerialState& state, const std::string& port_name);

// Records the session of `port_name` into `folder` from now on. Fails with
// "Port {} is not open", then the system's text when log.jsonl cannot be
// created or appended to there (recording stays as it was).
[[nodiscard]] Result<> start_logging(const SerialState& state, const std::string& port_name,
                                     std::filesystem::path folder);

// Writes the received lines held back, then stops recording. Fails with "Port {} is not open".
[[nodiscard]] Result<> stop_logging(const SerialState& state, const std::string& port_name);

}  // namespace vellox::serial
