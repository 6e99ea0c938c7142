#pragma once
// One desktop window: a GTK window holding one web view of the shared web
// context, its page loaded from the asset scheme, the page scripts added at
// document start, and its page's messages and its end handed to the
// front-end by the window's label. Main thread only.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "shell/facility_table.hpp"
#include "shell/shell_config.hpp"

namespace vellox::shell::desktop {

struct DesktopWindow {
  GtkWidget* window = nullptr;    // owned by GTK; destroyed with the window
  WebKitWebView* view = nullptr;  // child of `window`
};

// What the front-end does when a window's page posts a message to the script
// message handler "ipc", and when the window is destroyed.
struct WindowHandlers {
  void (*on_message)(const std::string& label, WebKitJavascriptResult* result);
  void (*on_destroyed)(const std::string& label);
};

// Makes and shows the window `request` asks for; `icon` may be null.
[[nodiscard]] DesktopWindow open_window(WebKitWebContext* context, const WindowRequest& request,
                                        GdkPixbuf* icon, WindowHandlers handlers);

// The windows' icon from its pixels, which must live as long as the icon.
[[nodiscard]] GdkPixbuf* window_icon(const WindowIcon& pixels);

}  // namespace vellox::shell::desktop
