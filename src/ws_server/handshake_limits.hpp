#pragma once
// The bounds on clients that have connected but not finished the opening
// handshake: a client that never finishes is closed at the deadline, and a
// listener holds at most kMaxHandshakes of them. When it holds that many, a
// newcomer closes the oldest unfinished one; open clients are never closed for
// it (see core::ConnectionRoom).

#include <chrono>
#include <cstddef>

namespace vellox::ws_server {

// Reading the request and answering it; a local script needs milliseconds.
inline constexpr auto kHandshakeDeadline = std::chrono::seconds(10);
// Handshakes in progress at once, per listener.
inline constexpr std::size_t kMaxHandshakes = 64;

}  // namespace vellox::ws_server
