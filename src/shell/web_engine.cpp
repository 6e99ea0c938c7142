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

}  // namespace vellox::shell
