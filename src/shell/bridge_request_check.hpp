#pragma once
// Which bridge requests come from our own pages: the admission rules of one
// request, apart from the transport, and the per-launch token they check.
// Pure functions; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vellox::shell {

// The admission rules of one bridge request, apart from the transport.
struct BridgeRequestCheck {
  uint16_t port;
  std::string_view token;

  enum class Verdict { Admit, Unauthorized, Forbidden };
  // Host must be 127.0.0.1:<port> or localhost:<port>; an Origin, when present,
  // must be this server's own; the token must equal ours.
  [[nodiscard]] Verdict check(std::string_view host, std::optional<std::string_view> origin,
                              std::optional<std::string_view> token) const;
  [[nodiscard]] bool host_ok(std::string_view host) const;
  [[nodiscard]] bool origin_ok(std::string_view origin) const;
};

// A new per-launch token: 43 random URL-safe characters.
[[nodiscard]] std::string new_bridge_token();

}  // namespace vellox::shell
