#pragma once
// How the desktop front-end sets up the web engine for its windows, where the
// engine's defaults suit a browser and not one page that takes megabytes of
// received data a second. Main thread only.

#include <webkit2/webkit2.h>

#include <filesystem>
#include <string>

namespace vellox::shell {

// Sizes the page's script heap as on a machine with 512 MiB of memory, so that
// the garbage of the received data is collected while it is small instead of
// piling up to gigabytes on a large machine. Call before the first web view is
// made: its web process reads the setting from the environment when it starts.
// A value already in the environment is kept; the programs this one starts
// for the user do not inherit its own.
void bound_script_heap();

// Leaves `view` to the engine's composited drawing where a graphics device
// can do the compositing. Without one (no render node under `dri_dir`, or
// LIBGL_ALWAYS_SOFTWARE set) the compositor would run on a software
// rasteriser and redraw the whole window for every change, even a pulsing
// dot, so the view draws without compositing.
void set_drawing_mode(WebKitWebView* view, const std::filesystem::path& dri_dir = "/dev/dri");

// The web context the windows share, owned by the caller: its data (local
// storage among it) and cache under the user's folders for `identifier`
// ($XDG_DATA_HOME and $XDG_CACHE_HOME, else ~/.local/share and ~/.cache under
// `home`), the page language "en-US", and `scheme`, secure and open to CORS,
// answered by `answer` with `data`.
[[nodiscard]] WebKitWebContext* make_web_context(const std::string& home,
                                                 const std::string& identifier, const char* scheme,
                                                 WebKitURISchemeRequestCallback answer,
                                                 gpointer data);

}  // namespace vellox::shell
