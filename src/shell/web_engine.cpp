#include "shell/web_engine.hpp"

#include <cstdlib>
#include <string_view>
#include <system_error>

#include "shell/spawn.hpp"

namespace vellox::shell {
namespace {

// The script engine grows its heap by a factor that falls as the heap nears a share of the
// machine's memory. Told of 512 MiB, it collects a page that keeps a few hundred megabytes of
// received data every few tens of megabytes of garbage, as it would on a small machine; told of
// many gigabytes, it lets the garbage of four busy ports reach gigabytes between collections.
constexpr const char* kScriptHeapMemoryVariable = "JSC_forceRAMSize";
constexpr const char* kScriptHeapMemoryBytes = "536870912";

bool has_render_node(const std::filesystem::path& dri_dir) {
  std::error_code error;
  for (std::filesystem::directory_iterator it(dri_dir, error), end; !error && it != end;
       it.increment(error)) {
    if (it->path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

std::string data_dir(const std::string& home, const char* xdg_var, const char* fallback,
                     const std::string& identifier) {
  const char* xdg = std::getenv(xdg_var);
  std::filesystem::path base =
      (xdg && *xdg) ? std::filesystem::path(xdg) : std::filesystem::path(home) / fallback;
  return (base / identifier).string();
}

bool software_gl_requested() {
  const char* value = std::getenv("LIBGL_ALWAYS_SOFTWARE");
  return value && *value && std::string_view(value) != "0";
}

}  // namespace

void bound_script_heap() {
  if (std::getenv(kScriptHeapMemoryVariable) != nullptr) return;
  setenv(kScriptHeapMemoryVariable, kScriptHeapMemoryBytes, /*overwrite=*/1);
  // The programs started for the user (the system's URL handler, a browser) size their own heaps.
  keep_from_children(kScriptHeapMemoryVariable);
}

void set_drawing_mode(WebKitWebView* view, const std::filesystem::path& dri_dir) {
  if (!software_gl_requested() && has_render_node(dri_dir)) return;
  webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

WebKitWebContext* make_web_context(const std::string& home, const std::string& identifier,
                                   const char* scheme, WebKitURISchemeRequestCallback answer,
                                   gpointer data) {
  const std::string data_path = data_dir(home, "XDG_DATA_HOME", ".local/share", identifier);
  const std::string cache_path = data_dir(home, "XDG_CACHE_HOME", ".cache", identifier);
  WebKitWebsiteDataManager* manager =
      webkit_website_data_manager_new("base-data-directory", data_path.c_str(),
                                      "base-cache-directory", cache_path.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  // With LANG=C the page would report the language "C", on which Intl throws.
  const gchar* languages[] = {"en-US", nullptr};
  webkit_web_context_set_preferred_languages(context, languages);
  webkit_web_context_register_uri_scheme(context, scheme, answer, data, nullptr);
  auto* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  return context;
}

}  // namespace vellox::shell
