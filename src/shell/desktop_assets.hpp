#pragma once
// The desktop windows' pages come from the asset table under the vellox://
// scheme, so their origin is stable and local storage persists. Main thread
// only.

#include <webkit2/webkit2.h>

#include <string_view>

#include "shell/asset_table.hpp"

namespace vellox::shell::desktop {

inline constexpr const char* kScheme = "vellox";
// Every page of ours starts with it; a window's address is this and the page's path.
inline constexpr std::string_view kOwnPrefix = "vellox://app/";

// Answers one request of the scheme from `table` (serve_asset's mapping); a
// path that maps to no entry fails the request as not found.
void answer_asset_request(const AssetTable& table, WebKitURISchemeRequest* request);

}  // namespace vellox::shell::desktop
