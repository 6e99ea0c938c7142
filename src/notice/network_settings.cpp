/*
 * Turns two environment variables into the settings for HTTPS requests and copies them into a
 * NoticeSource, whose time-out keeps its default.
 */
#include "notice/network_settings.hpp"

#include <cstdlib>

namespace vellox::notice {

NetworkSettings network_settings_from(const std::function<const char*(const char*)>& lookup) {
  NetworkSettings settings;
  const char* endpoint = lookup("VELLOX_NOTICE_ENDPOINT");
  // The value is copied into a string at once, because a pointer from getenv() may stop being
  // valid when the environment changes.
  settings.notice_endpoint = endpoint && *endpoint ? endpoint : std::string(kNoticeEndpoint);
  const char* bundle = lookup("VELLOX_CA_BUNDLE");
  if (bundle && *bundle) settings.extra_ca_file = bundle;
  return settings;
}

const NetworkSettings& network_settings() {
  static const NetworkSettings settings =
      network_settings_from([](const char* name) { return std::getenv(name); });
  return settings;
}

NoticeSource notice_source(const NetworkSettings& settings) {
  NoticeSource source;
  source.endpoint = settings.notice_endpoint;
  source.extra_ca_file = settings.extra_ca_file;
  return source;
}

}  // namespace vellox::notice
