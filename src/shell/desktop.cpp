/*
 * Runs the GTK front-end: one Desktop object keeps the open windows by label and passes traffic
 * between their pages and the application. A page's message reaches take_message, becomes a call
 * the application handles, and the answer returns through the main loop to the window with that
 * label. Events take the other direction through the outboxes, which open and close along with the
 * windows. run_desktop depends on its order: GTK, the Desktop object, active_, the windows, then
 * the main loop.
 */
#include "shell/desktop.hpp"

#include <fmt/format.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include "shell/desktop_assets.hpp"
#include "shell/desktop_calls.hpp"
#include "shell/desktop_loop.hpp"
#include "shell/desktop_outboxes.hpp"
#include "shell/desktop_page.hpp"
#include "shell/desktop_window.hpp"
#include "shell/web_engine.hpp"

namespace vellox::shell {
namespace {

using desktop::answer_asset_request;
using desktop::DesktopOutboxes;
using desktop::DesktopWindow;
using desktop::kScheme;
using desktop::open_window;
using desktop::page_call_of;
using desktop::post_to_main;
using desktop::send_to_page;
using desktop::window_icon;

// The window host of the desktop: its windows, their events and their pages' calls.
class Desktop final : public WindowHost {
 public:
  // Members are initialised in declaration order, so the web context receives `this` before icon_
  // is set. That holds because the asset callback reads only app_, which is declared first.
  explicit Desktop(Application& app)
      : app_(app),
        context_(make_web_context(app.home_dir(), app.context().config.identifier, kScheme,
                                  &Desktop::on_asset_request, this)),
        icon_(window_icon(app.context().icon)) {}

  ~Desktop() override { g_object_unref(context_); }

  // WindowHost
  void post(std::function<void()> task) override { post_to_main(std::move(task)); }

  void deliver(std::string_view label, std::string_view name,
               const std::string& payload_json) override {
    outboxes_.deliver(label, name, payload_json);
  }

  void deliver_display_data(std::string_view name, const core::DisplayData& data) override {
    outboxes_.deliver_display_data(name, data);
  }

  Result<> create_window(const WindowRequest& request) override {
    if (windows_.count(request.label)) {
      return Error{fmt::format("a window with label `{}` already exists", request.label)};
    }
    const DesktopWindow& window = windows_[request.label] = open_window(
        context_, request, icon_, {&Desktop::on_page_message, &Desktop::on_window_destroyed});
    // The outbox needs the view, so it opens after the window is made. Events delivered before
    // this point are not kept for the window.
    outboxes_.open(request.label, window.view);
    return {};
  }

  // The entry stays in windows_ until the destroy signal reaches forget_window; until then
  // create_window still refuses the label.
  Result<> close_window(std::string_view label) override {
    auto it = windows_.find(std::string(label));
    if (it == windows_.end()) return Error{fmt::format("window not found: {}", label)};
    GtkWidget* widget = it->second.window;
    // Closing from inside the window's own call: let the answer go out first.
    post_to_main([widget] { gtk_widget_destroy(widget); });
    return {};
  }

  std::vector<std::string> window_labels() const override {
    std::vector<std::string> out;
    for (const auto& [label, window] : windows_) out.push_back(label);
    return out;
  }

  static Desktop* active_;  // the one desktop of the process; main thread only

 private:
  static void on_asset_request(WebKitURISchemeRequest* request, gpointer self) {
    answer_asset_request(static_cast<Desktop*>(self)->app_.context().assets, request);
  }

  // The window handlers are plain function pointers without a data argument, so they find the
  // object through active_.
  static void on_page_message(const std::string& label, WebKitJavascriptResult* result) {
    active_->take_message(label, result);
  }

  static void on_window_destroyed(const std::string& label) { active_->forget_window(label); }

  void take_message(const std::string& label, WebKitJavascriptResult* result) {
    auto it = windows_.find(label);
    if (it == windows_.end()) return;
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_string(value)) return;
    gchar* text = jsc_value_to_string(value);
    const std::string message = text;
    g_free(text);
    // The view may have no address yet. The empty string lacks the own-page prefix, so such a call
    // counts as foreign.
    const char* uri = webkit_web_view_get_uri(it->second.view);
    auto call = page_call_of(message, label, uri ? uri : "", [this, label](std::string reply) {
      post_to_main([this, label, reply = std::move(reply)] {
        // The window may have closed before its answer came, so it is looked up again by label
        // here; a reply without a window is dropped.
        auto window = windows_.find(label);
        if (window != windows_.end()) send_to_page(window->second.view, reply);
      });
    });
    if (!call) return;
    if (ready_reported_.insert(label).second) {
      std::fprintf(stderr, "vellox: window %s ready\n", label.c_str());
    }
    app_.handle_page_call(std::move(*call));
  }

  // The outbox closes first, so a flush still queued cannot reach the view of a destroyed window.
  // `label` belongs to the signal handler's data, not to the map, and stays valid across the
  // erase.
  void forget_window(const std::string& label) {
    outboxes_.close(label);
    windows_.erase(label);
    if (windows_.empty()) gtk_main_quit();
  }

  Application& app_;
  WebKitWebContext* context_;  // owned
  GdkPixbuf* icon_;            // shares the context's icon pixels; lives for the process
  std::map<std::string, DesktopWindow> windows_;  // main thread only
  std::set<std::string> ready_reported_;          // main thread only
  DesktopOutboxes outboxes_;
};

Desktop* Desktop::active_ = nullptr;

}  // namespace

void run_desktop(Application& app, const std::function<void()>& on_exit) {
  bound_script_heap();
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fputs("vellox: cannot open a display. Start the browser bridge instead: vellox --serve\n",
               stderr);
    std::exit(1);
  }
  static Desktop desktop(app);  // lives until the process ends
  Desktop::active_ = &desktop;
  app.attach(&desktop);
  for (const WindowConfig& config : app.context().config.windows) {
    // Two configured windows with the same label also end here, since create_window refuses the
    // second.
    if (auto created = desktop.create_window(config); !created) {
      std::fprintf(stderr, "vellox: cannot create the window %s: %s\n", config.label.c_str(),
                   created.error().text.c_str());
      std::exit(101);
    }
  }
  app.ready();
  gtk_main();
  on_exit();
  // _exit below skips static destructors and exit handlers and leaves stdio buffers unwritten, so
  // both streams are flushed by hand.
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(0);
}

}  // namespace vellox::shell
