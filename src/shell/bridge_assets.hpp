#pragma once
// GET /<path> on the bridge: the asset table by its path mapping, or the page
// that says the user interface was not built into this program.

#include <string_view>

#include "shell/asset_table.hpp"
#include "shell/bridge_http.hpp"

namespace vellox::shell::bridge {

// The asset at `path` (a HEAD request gets its headers only); 404 when there is none.
[[nodiscard]] Response asset_response(const AssetTable& table, const Request& req,
                                      std::string_view path);

}  // namespace vellox::shell::bridge
