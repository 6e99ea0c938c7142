#pragma once
// The payloads of the serial events, compact JSON with their keys in sorted order.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/event_sink.hpp"
#include "records/chunk_mark.hpp"
#include "serial/session_log.hpp"

namespace vellox::serial {

inline constexpr std::string_view kSerialData = "serial-data";
// A send of a page's command went out (all of it, or the part a stalled device took).
inline constexpr std::string_view kSerialSent = "serial-sent";
inline constexpr std::string_view kSerialError = "serial-error";
inline constexpr std::string_view kSerialDisconnected = "serial-disconnected";
inline constexpr std::string_view kSerialReconnected = "serial-reconnected";
// A session stopped recording because its log could not be written.
inline constexpr std::string_view kRecordingError = "recording-error";
// Where a session records changed: every window showing it follows.
inline constexpr std::string_view kRecordingChanged = "recording-changed";
// Writes into a session's recording work again after "recording-error".
inline constexpr std::string_view kRecordingResumed = "recording-resumed";
// A port was opened: every window may show it (the page's open-session record).
inline constexpr std::string_view kSessionOpened = "session-opened";
// An opening ended: closed by a command, or lost (its device went away for
// good, or a reset could not reopen it).
inline constexpr std::string_view kSessionClosed = "session-closed";

enum class SessionEnd { Closed, Lost };

// {"error":"Connection lost","port":key}
[[nodiscard]] std::string connection_lost_payload(std::string_view session_key);
// {"error":text,"port":key}
[[nodiscard]] std::string recording_error_payload(std::string_view session_key,
                                                  std::string_view error);
// {"port":key,"relFolderPath":vault-relative folder or null}
[[nodiscard]] std::string recording_changed_payload(std::string_view session_key,
                                                    const std::optional<std::string>& rel_folder);
// {"data":text as recorded,"hex":hex text,"line":n|null,"port":key,"recording":n,"seq":n,"ts":ms}
[[nodiscard]] std::string sent_chunk_payload(std::string_view session_key, std::string_view data,
                                             std::string_view hex, uint64_t ts,
                                             const records::ChunkMark& mark);
// {"port":key}
[[nodiscard]] std::string recording_resumed_payload(std::string_view session_key);
// {"openingId":id,"port":key,"reason":"closed" or "lost"}
[[nodiscard]] std::string session_closed_payload(std::string_view session_key, uint64_t opening_id,
                                                 SessionEnd reason);
// {"session_key":key}
[[nodiscard]] std::string disconnected_payload(std::string_view session_key);
// {"port":name,"session_key":key}
[[nodiscard]] std::string reconnected_payload(std::string_view port_name,
                                              std::string_view session_key);

// Tells every window what a write into the recording of `session_key` has for
// the user: "recording-error" when a run of failures starts,
// "recording-resumed" when one ends, nothing otherwise.
void tell_log_news(core::EventSink& events, std::string_view session_key, const LogNews& news);

}  // namespace vellox::serial
