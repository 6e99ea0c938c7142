/*
 * Wraps the bytes found in the asset table as an HTTP answer.
 */
#include "shell/bridge_assets.hpp"

namespace vellox::shell::bridge {

Response asset_response(const AssetTable& table, const Request& req, std::string_view path) {
  auto served = serve_asset(table, path);
  if (!served) return text_response(req, http::status::not_found, "not found", "text/plain");
  Response res =
      text_response(req, http::status::ok, std::move(served->bytes), served->content_type);
  // Cleared only after text_response has set Content-Length, so HEAD still reports the size of the
  // asset.
  if (req.method() == http::verb::head) res.body().clear();
  return res;
}

}  // namespace vellox::shell::bridge
