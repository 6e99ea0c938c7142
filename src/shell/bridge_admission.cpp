/*
 * Turns the verdicts of BridgeRequestCheck into HTTP answers, where an empty optional lets the
 * request proceed. Calls and WebSocket upgrades have separate entry points because they carry the
 * token differently: a call in the X-Vellox-Token header, an upgrade in the query of its target.
 * Both test the host before the token, so a foreign host gets 403 whatever token it brings.
 */
#include "shell/bridge_admission.hpp"

#include <fmt/format.h>

namespace vellox::shell::bridge {
namespace {

Response refusal(const Request& req, BridgeRequestCheck::Verdict verdict) {
  if (verdict == BridgeRequestCheck::Verdict::Unauthorized) {
    return text_response(req, http::status::unauthorized, "missing or wrong token", "text/plain");
  }
  return text_response(req, http::status::forbidden, "foreign origin or host", "text/plain");
}

}  // namespace

std::optional<Response> admission(const BridgeRequestCheck& rules, const Request& req) {
  const std::string_view path = path_of(target_of(req));
  // A missing Host header reads as empty text, which host_ok never matches, so it is refused as
  // well.
  if (!rules.host_ok(header(req, http::field::host).value_or(""))) {
    return refusal(req, BridgeRequestCheck::Verdict::Forbidden);
  }
  if (path.starts_with("/ipc/")) {
    if (req.method() != http::verb::post) {
      return text_response(req, http::status::method_not_allowed, "use POST", "text/plain");
    }
    const auto verdict =
        rules.check(header(req, http::field::host).value_or(""), header(req, http::field::origin),
                    header(req, "X-Vellox-Token"));
    if (verdict != BridgeRequestCheck::Verdict::Admit) return refusal(req, verdict);
    return std::nullopt;
  }
  if (req.method() != http::verb::get && req.method() != http::verb::head) {
    return text_response(req, http::status::method_not_allowed, "not allowed", "text/plain");
  }
  // Browsers leave Origin out of ordinary page loads, so its absence passes here; one that is
  // present must match.
  if (auto origin = header(req, http::field::origin); origin && !rules.origin_ok(*origin)) {
    return refusal(req, BridgeRequestCheck::Verdict::Forbidden);
  }
  return std::nullopt;
}

std::optional<Response> event_socket_admission(const BridgeRequestCheck& rules,
                                               const Request& req) {
  const std::string_view target = target_of(req);
  if (path_of(target) != "/events") {
    return text_response(req, http::status::not_found, "not found", "text/plain");
  }
  // The decoded token is an owned string and check gets a view into it, so it has to live until
  // the verdict is in.
  const auto token = query_value(target, "token");
  const auto verdict =
      rules.check(header(req, http::field::host).value_or(""), header(req, http::field::origin),
                  token ? std::optional<std::string_view>(*token) : std::nullopt);
  if (verdict != BridgeRequestCheck::Verdict::Admit) return refusal(req, verdict);
  return std::nullopt;
}

Response too_large(const Request& req, std::size_t limit) {
  return text_response(req, http::status::payload_too_large,
                       fmt::format("the body exceeds {} bytes", limit), "text/plain");
}

}  // namespace vellox::shell::bridge
