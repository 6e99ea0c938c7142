/*
 * Judges a request by exact comparison of its host, origin and token with this server's own, and
 * makes the random token. The checks run in that order, so a request from elsewhere is Forbidden
 * even when its token is right.
 */
#include "shell/bridge_request_check.hpp"

#include <fmt/format.h>
#include <sys/random.h>

#include <array>

namespace vellox::shell {
namespace {

// Compares without stopping at the first difference, so that timing tells nothing of the token.
bool same_secret(std::string_view a, std::string_view b) {
  // Only a differing length ends the comparison early.
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return diff == 0;
}

}  // namespace

bool BridgeRequestCheck::host_ok(std::string_view host) const {
  return host == fmt::format("127.0.0.1:{}", port) || host == fmt::format("localhost:{}", port);
}

bool BridgeRequestCheck::origin_ok(std::string_view origin) const {
  return origin == fmt::format("http://127.0.0.1:{}", port) ||
         origin == fmt::format("http://localhost:{}", port);
}

BridgeRequestCheck::Verdict BridgeRequestCheck::check(std::string_view host,
                                                      std::optional<std::string_view> origin,
                                                      std::optional<std::string_view> given) const {
  if (!host_ok(host)) return Verdict::Forbidden;
  if (origin && !origin_ok(*origin)) return Verdict::Forbidden;
  // An empty token of ours admits nobody; without that test an empty given token would equal it.
  if (!given || token.empty() || !same_secret(*given, token)) return Verdict::Unauthorized;
  return Verdict::Admit;
}

std::string new_bridge_token() {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::array<unsigned char, 43> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t n = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    // getrandom may deliver fewer bytes than asked, or -1 when interrupted; the loop then asks
    // again for the rest.
    if (n > 0) filled += static_cast<std::size_t>(n);
  }
  std::string token;
  // The alphabet has 64 characters, so the low six bits pick each equally often: byte 200 gives
  // 200 & 63 = 8, which is 'I'.
  for (unsigned char b : bytes) token += kAlphabet[b & 63];
  return token;
}

}  // namespace vellox::shell
