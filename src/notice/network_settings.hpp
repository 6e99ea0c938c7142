#pragma once
// Where the notice fetch goes and what the HTTPS clients of this folder trust
// besides the system roots: the built-in notice endpoint, replaced by
// VELLOX_NOTICE_ENDPOINT, and an extra certificate-authority file named by
// VELLOX_CA_BUNDLE. HTTPS and certificate checks stay on whatever is set.

#include <functional>
#include <optional>
#include <string>

#include "notice/notice_fetch.hpp"

namespace vellox::notice {

struct NetworkSettings {
  std::string notice_endpoint;
  std::optional<std::string> extra_ca_file;
};

// Reads the settings through `lookup` (which answers a variable's value or
// null); an empty variable counts as unset.
[[nodiscard]] NetworkSettings network_settings_from(
    const std::function<const char*(const char*)>& lookup);

// The process's settings, read from the environment on the first call and
// kept for the life of the process. Any thread.
[[nodiscard]] const NetworkSettings& network_settings();

// The notice source of `settings`.
[[nodiscard]] NoticeSource notice_source(const NetworkSettings& settings);

}  // namespace vellox::notice
