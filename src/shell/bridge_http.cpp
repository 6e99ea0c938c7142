/*
 * Reads headers and targets out of a parsed request and builds the plain answers. The header and
 * target readers return views into the request's own storage, valid only while that request lives
 * unchanged, whereas query_value returns a decoded copy.
 */
#include "shell/bridge_http.hpp"

#include <boost/beast/core/string.hpp>

#include "shell/asset_table.hpp"

namespace vellox::shell::bridge {

std::optional<std::string_view> header(const Request& req, http::field field) {
  auto it = req.find(field);
  if (it == req.end()) return std::nullopt;
  return std::string_view(it->value().data(), it->value().size());
}

std::optional<std::string_view> header(const Request& req, std::string_view name) {
  auto it = req.find(boost::beast::string_view(name.data(), name.size()));
  if (it == req.end()) return std::nullopt;
  return std::string_view(it->value().data(), it->value().size());
}

std::optional<std::string> query_value(std::string_view target, std::string_view key) {
  const auto q = target.find('?');
  if (q == std::string_view::npos) return std::nullopt;
  std::string_view query = target.substr(q + 1);
  while (!query.empty()) {
    const auto amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    const auto eq = pair.find('=');
    // The first matching key wins. For "/events?token=a%2Fb&x" the first pair splits at '=' and
    // gives "a/b"; the pair "x" has no '=', so all of it is the key and its value is empty text,
    // not none.
    if (percent_decode(pair.substr(0, eq)) == key) {
      return eq == std::string_view::npos ? std::string() : percent_decode(pair.substr(eq + 1));
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return std::nullopt;
}

std::string_view path_of(std::string_view target) {
  return target.substr(0, target.find_first_of("?#"));
}

std::string_view target_of(const Request& req) {
  return {req.target().data(), req.target().size()};
}

Response text_response(const Request& req, http::status status, std::string body,
                       std::string_view content_type) {
  Response res{status, req.version()};
  res.set(http::field::content_type,
          boost::beast::string_view(content_type.data(), content_type.size()));
  res.set(http::field::cache_control, "no-store");
  res.keep_alive(req.keep_alive());
  res.body() = std::move(body);
  // Derives Content-Length from the body, so it has to follow the line that sets it.
  res.prepare_payload();
  return res;
}

}  // namespace vellox::shell::bridge
