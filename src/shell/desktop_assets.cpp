/*
 * Turns one request of the page scheme into a finished WebKit response with status 200, or into an
 * error when the table has no match.
 */
#include "shell/desktop_assets.hpp"

#include <string>

namespace vellox::shell::desktop {

void answer_asset_request(const AssetTable& table, WebKitURISchemeRequest* request) {
  const std::string path = webkit_uri_scheme_request_get_path(request);
  const auto served = serve_asset(table, path);
  if (!served) {
    GError* error =
        g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "asset not found: %s", path.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // g_bytes_new copies the bytes, so the response does not depend on `served`, which ends with
  // this function.
  GBytes* bytes = g_bytes_new(served->bytes.data(), served->bytes.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(served->bytes.size()));
  webkit_uri_scheme_response_set_content_type(response, served->content_type.c_str());
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  // The response takes ownership of the new header list, so it is not freed here.
  webkit_uri_scheme_response_set_http_headers(
      response, soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE));
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

}  // namespace vellox::shell::desktop
