#pragma once
// The payloads of the serial events, compact JSON with their keys in sorted order.

#include <optional>
#include <string>
#include <string_view>

namespace vellox::serial {

inline constexpr std::string_view kSerialData = "serial-data";
inline constexpr std::string_view kSerialError = "serial-error";
inline constexpr std::string_view kSerialDisconnected = "serial-disconnected";
inline constexpr std::string_view kSerialReconnected = "serial-reconnected";
// A session stopped recording because its log could not be written.
inline constexpr std::string_view kRecordingError = "recording-error";
// Where a session records changed: every window showing it follows.
inline constexpr std::string_view kRecordingChanged = "recording-changed";

// {"error":"Connection lost","port":key}
[[nodiscard]] std::string connection_lost_payload(std::string_view session_key);
// {"error":text,"port":key}
[[nodiscard]] std::string recording_error_payload(std::string_view session_key,
                                                  std::string_view error);
// {"port":key,"relFolderPath":vault-relative folder or null}
[[nodiscard]] std::string recording_changed_payload(std::string_view session_key,
                                                    const std::optional<std::string>& rel_folder);
// {"session_key":key}
[[nodiscard]] std::string disconnected_payload(std::string_view session_key);
// {"port":name,"session_key":key}
[[nodiscard]] std::string reconnected_payload(std::string_view port_name,
                                              std::string_view session_key);

}  // namespace vellox::serial
