#pragma once
// One HTTPS GET through libcurl, for the notice fetch and the updater. Only
// https is spoken (redirects too); the server certificate and host name are
// always verified, against the system's roots plus an optional extra
// certificate-authority file. Blocking; any thread; no shared state.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace vellox::notice {

enum class FollowRedirects { No, Yes };

struct HttpsRequest {
  std::string url;
  std::vector<std::string> headers;              // whole lines: "Accept: application/json"
  std::chrono::milliseconds total_timeout{0};    // whole exchange; 0 = none
  std::chrono::milliseconds connect_timeout{0};  // 0 = libcurl's default
  std::chrono::seconds stall_timeout{0};     // give up after this long below 1 byte/s; 0 = never
  std::optional<std::string> extra_ca_file;  // PEM file trusted besides the system roots
  FollowRedirects redirects = FollowRedirects::No;
};

struct HttpsHead {
  long status = 0;
  std::optional<uint64_t> content_length;  // absent when the server did not say
};

// What a caller does with the response as it arrives. `on_head` is called once
// before the first body byte (or at the end when there is no body); returning
// false ends the exchange without reading the body. `on_chunk` gets each piece
// of the body; returning false ends the exchange.
struct HttpsHandlers {
  std::function<bool(const HttpsHead&)> on_head;
  std::function<bool(std::string_view)> on_chunk;
};

struct HttpsOutcome {
  HttpsHead head;
  bool stopped_by_handler = false;  // a handler returned false; the body may be incomplete
};

// Runs the exchange. Fails with libcurl's description when no response head
// arrived, or when the body could not be read to its end (time-out, a
// connection cut short) unless a handler stopped it.
[[nodiscard]] Result<HttpsOutcome> https_get(const HttpsRequest& request,
                                             const HttpsHandlers& handlers);

struct HttpsResponse {
  long status = 0;
  std::string body;  // read only for a 2xx status other than 204
};

// The whole response at once: the body is read only for a 2xx status other
// than 204. Fails without reading further once the body is announced or
// found to be longer than `max_body_bytes`.
[[nodiscard]] Result<HttpsResponse> https_get_body(const HttpsRequest& request,
                                                   uint64_t max_body_bytes);

}  // namespace vellox::notice
