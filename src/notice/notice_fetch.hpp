#pragma once
// The `get_notice` body: one HTTPS GET of the notice endpoint, read, checked
// against the running version and cleaned. Best effort: every failure gives
// no notice. Blocking for at most the time-out; runs as a runtime task; keeps
// nothing between calls.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "records/notice.hpp"

namespace vellox::notice {

// The notice endpoint of this build; only the environment replaces it.
inline constexpr std::string_view kNoticeEndpoint = "https://notices.pelmu.com/v1/notice";
// The whole exchange, from sending the request to the body's last byte.
inline constexpr std::chrono::milliseconds kNoticeTimeout{8000};
// Far above any real notice (its texts are cut to a few hundred characters);
// a longer body is not read.
inline constexpr uint64_t kMaxNoticeBytes = uint64_t{1} << 20;

struct NoticeSource {
  std::string endpoint{kNoticeEndpoint};
  std::optional<std::string> extra_ca_file;  // trusted besides the system roots
  std::chrono::milliseconds timeout = kNoticeTimeout;
};

// The current notice for `app_version`, or nothing: on any network, TLS,
// status, time-out or reading failure, for a body longer than kMaxNoticeBytes, for 204 and for the
// JSON literal null, for a blank id or title, and outside the notice's version window.
[[nodiscard]] std::optional<records::Notice> fetch_notice(const NoticeSource& source,
                                                          std::string_view app_version);

}  // namespace vellox::notice
