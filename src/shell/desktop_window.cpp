/*
 * Builds a window around a web view and routes its signals to the front-end. The page scripts, the
 * message handler and the destroy handler are in place before the address loads, so the first page
 * already has them. Both signal connections get their own heap copy of the label and handlers,
 * which GLib releases through free_handler_data.
 */
#include "shell/desktop_window.hpp"

#include <memory>

#include "shell/desktop_assets.hpp"
#include "shell/page_scripts.hpp"
#include "shell/web_engine.hpp"

namespace vellox::shell::desktop {
namespace {

// A signal handler's data: the window it serves. GLib owns it while the handler is connected.
struct LabelledHandlers {
  std::string label;
  WindowHandlers handlers;
};

// Ownership passes to the signal connection: hand the pointer to g_signal_connect_data together
// with free_handler_data, or the copy leaks.
gpointer handler_data(const std::string& label, WindowHandlers handlers) {
  return std::make_unique<LabelledHandlers>(LabelledHandlers{label, handlers}).release();
}

void free_handler_data(gpointer data, GClosure*) {
  std::unique_ptr<LabelledHandlers> owned(static_cast<LabelledHandlers*>(data));
}

void add_script(WebKitUserContentManager* content, const std::string& source) {
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

WebKitWebView* page_view(WebKitWebContext* context, const WindowRequest& request,
                         WindowHandlers handlers) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  add_script(content, window_label_script(request.label));
  add_script(content, std::string(opener_link_script()));
  g_signal_connect_data(
      content, "script-message-received::ipc",
      G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
        const auto* target = static_cast<LabelledHandlers*>(data);
        target->handlers.on_message(target->label, result);
      }),
      handler_data(request.label, handlers), free_handler_data, GConnectFlags(0));
  // Registered after the signal is connected, so no message arrives without a listener. The name
  // must equal the detail in the signal's name.
  webkit_user_content_manager_register_script_message_handler(content, "ipc");
  // Both properties can be set only at construction, hence g_object_new. The view keeps its own
  // reference to the content manager, so ours is dropped next.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content, nullptr));
  g_object_unref(content);
  set_drawing_mode(view);
  return view;
}

}  // namespace

DesktopWindow open_window(WebKitWebContext* context, const WindowRequest& request, GdkPixbuf* icon,
                          WindowHandlers handlers) {
  DesktopWindow made;
  made.view = page_view(context, request, handlers);
  made.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* gtk_window = GTK_WINDOW(made.window);
  gtk_window_set_title(gtk_window, request.title.c_str());
  gtk_window_set_default_size(gtk_window, static_cast<int>(request.width),
                              static_cast<int>(request.height));
  // One minimum is enough to set the hints: with min_width 400 and min_height 0, the width is
  // limited and the height gets a minimum of 0.
  if (request.min_width > 0 || request.min_height > 0) {
    GdkGeometry hints{};
    hints.min_width = static_cast<int>(request.min_width);
    hints.min_height = static_cast<int>(request.min_height);
    gtk_window_set_geometry_hints(gtk_window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  if (icon) gtk_window_set_icon(gtk_window, icon);
  // The container takes over the view's floating reference, so the view goes away with the window.
  gtk_container_add(GTK_CONTAINER(made.window), GTK_WIDGET(made.view));
  g_signal_connect_data(made.window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                          const auto* target = static_cast<LabelledHandlers*>(data);
                          target->handlers.on_destroyed(target->label);
                        }),
                        handler_data(request.label, handlers), free_handler_data, GConnectFlags(0));
  webkit_web_view_load_uri(made.view, (std::string(kOwnPrefix) + request.url).c_str());
  gtk_widget_show_all(made.window);
  return made;
}

// The pixels are shared, not copied, and no release function is given. Rows are packed RGBA, 4
// bytes a pixel: at a size of 32, a row would take 128 bytes and the icon 4096.
GdkPixbuf* window_icon(const WindowIcon& pixels) {
  return gdk_pixbuf_new_from_data(pixels.data(), GDK_COLORSPACE_RGB, TRUE, 8, kWindowIconSize,
                                  kWindowIconSize, kWindowIconSize * 4, nullptr, nullptr);
}

}  // namespace vellox::shell::desktop
