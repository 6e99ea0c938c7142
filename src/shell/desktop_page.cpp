#include "shell/desktop_page.hpp"

namespace vellox::shell::desktop {

void send_to_page(WebKitWebView* view, const std::string& message, GAsyncReadyCallback done,
                  gpointer data) {
  GVariantDict dict;
  g_variant_dict_init(&dict, nullptr);
  g_variant_dict_insert_value(&dict, "message", g_variant_new_string(message.c_str()));
  // The call does not take the floating reference of its arguments: without a reference of our own
  // to drop, every message handed over would stay in memory.
  GVariant* arguments = g_variant_ref_sink(g_variant_dict_end(&dict));
  webkit_web_view_call_async_javascript_function(
      view, "if (window.__velloxReceive) window.__velloxReceive(message);", -1, arguments, nullptr,
      nullptr, nullptr, done, data);
  g_variant_unref(arguments);
}

}  // namespace vellox::shell::desktop
