#pragma once
// The HTTP pieces the bridge's parts share: the request and response types,
// reading headers and the query, and plain answers. Pure functions; any thread.

#include <boost/beast/http.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace vellox::shell::bridge {

namespace http = boost::beast::http;
using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;

// The value of header `field`, or none when the request lacks it.
[[nodiscard]] std::optional<std::string_view> header(const Request& req, http::field field);
[[nodiscard]] std::optional<std::string_view> header(const Request& req, std::string_view name);

// The value of `key` in the query of `target`, percent-decoded.
[[nodiscard]] std::optional<std::string> query_value(std::string_view target, std::string_view key);

// `target` without its query and fragment.
[[nodiscard]] std::string_view path_of(std::string_view target);
[[nodiscard]] std::string_view target_of(const Request& req);

// An answer with `body` of `content_type`, never cached, kept alive as the request asks.
[[nodiscard]] Response text_response(const Request& req, http::status status, std::string body,
                                     std::string_view content_type);

}  // namespace vellox::shell::bridge
