#pragma once
// The `open_external_url` command's body: opens an allowed link in the
// system's browser without waiting. Runs on the event-loop thread.

#include <string>

#include "core/result.hpp"

namespace vellox::notice {

// Opens `url` when `allowed_external_url` allows it. Fails with
// "refusing to open a URL outside {domain}: {url as passed}" or
// "could not open browser: {system error}".
[[nodiscard]] Result<> open_external_url(const std::string& url);

}  // namespace vellox::notice
