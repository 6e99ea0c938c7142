#include "shell/desktop.hpp"

#include <fmt/format.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "shell/asset_table.hpp"
#include "shell/event_outbox.hpp"
#include "shell/page_scripts.hpp"
#include "shell/web_engine.hpp"

namespace vellox::shell {
namespace {

constexpr const char* kScheme = "vellox";
constexpr std::string_view kOwnPrefix = "vellox://app/";
// A window's page takes one batch per script evaluation, and a page drawn without compositing
// paints on the same thread between two of them: four times the outbox's batch keeps four ports at
// 1 MB/s to a few evaluations a second, well within what such a page takes.
constexpr std::size_t kWindowBatchBytes = 4 * kOutboxBatchBytes;

std::string data_dir(const std::string& home, const char* xdg_var, const char* fallback,
                     const std::string& identifier) {
  const char* xdg = std::getenv(xdg_var);
  std::filesystem::path base =
      (xdg && *xdg) ? std::filesystem::path(xdg) : std::filesystem::path(home) / fallback;
  return (base / identifier).string();
}

// Runs a task on the GTK main loop (the event-loop thread). Any thread.
void post_to_main(std::function<void()> task) {
  auto owned = std::make_unique<std::function<void()>>(std::move(task));
  // The loop owns the task until it has run; the callback takes it back.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        std::unique_ptr<std::function<void()>> task(static_cast<std::function<void()>*>(data));
        (*task)();
        return G_SOURCE_REMOVE;
      },
      owned.release(), nullptr);
}

// A window label that GLib owns while a signal handler needs it.
gpointer owned_label(const std::string& label) {
  return std::make_unique<std::string>(label).release();
}

void free_label(gpointer data, GClosure*) {
  std::unique_ptr<std::string> label(static_cast<std::string*>(data));
}

// Hands a JSON message to the page's transport as a string argument: data, never script source.
// `done` (with `data`) runs on the main loop once the page has taken it.
void send_to_page(WebKitWebView* view, const std::string& message,
                  GAsyncReadyCallback done = nullptr, gpointer data = nullptr) {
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

// {"kind":"events","events":[...]}: one batch of event texts for the page.
std::string batch_message(const std::vector<EventText>& batch) {
  std::string message = R"({"kind":"events","events":[)";
  for (std::size_t i = 0; i < batch.size(); ++i) {
    if (i > 0) message += ',';
    message += *batch[i];
  }
  message += "]}";
  return message;
}

class Desktop final : public WindowHost {
 public:
  explicit Desktop(Application& app) : app_(app) {}

  ~Desktop() override {
    if (context_) g_object_unref(context_);
  }

  void create_context() {
    const auto& identifier = app_.context().config.identifier;
    const std::string data = data_dir(app_.home_dir(), "XDG_DATA_HOME", ".local/share", identifier);
    const std::string cache = data_dir(app_.home_dir(), "XDG_CACHE_HOME", ".cache", identifier);
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    context_ = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    // With LANG=C the page would report the language "C", on which Intl throws.
    const gchar* languages[] = {"en-US", nullptr};
    webkit_web_context_set_preferred_languages(context_, languages);
    webkit_web_context_register_uri_scheme(
        context_, kScheme,
        [](WebKitURISchemeRequest* request, gpointer self) {
          static_cast<Desktop*>(self)->serve(request);
        },
        this, nullptr);
    auto* security = webkit_web_context_get_security_manager(context_);
    webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
  }

  // WindowHost
  void post(std::function<void()> task) override { post_to_main(std::move(task)); }

  // Any thread; never waits on a page. Each window's events wait in its outbox
  // and go to the page one batch (one evaluation) at a time.
  void deliver(std::string_view label, std::string_view name,
               const std::string& payload_json) override {
    const EventText event = encode_event(name, payload_json);
    std::lock_guard lock(outboxes_mutex_);
    for (auto& [window_label, outbox] : outboxes_) {
      if (!label.empty() && window_label != label) continue;
      if (outbox->push(event)) post_flush(window_label);
    }
  }

  // Every window is our own page and takes display data in its cheaper form.
  void deliver_display_data(std::string_view name, const core::DisplayData& data) override {
    const EventText event = encode_event(name, data.bytes_json);
    std::lock_guard lock(outboxes_mutex_);
    for (auto& [window_label, outbox] : outboxes_) {
      if (outbox->push_data(event, DataSpan{data.port, data.bytes, data.ts})) {
        post_flush(window_label);
      }
    }
  }

  Result<> create_window(const WindowRequest& request) override {
    if (windows_.count(request.label)) {
      return Error{fmt::format("a window with label `{}` already exists", request.label)};
    }
    Window& window = windows_[request.label];
    window.label = request.label;
    window.outbox = std::make_shared<EventOutbox>();
    {
      std::lock_guard lock(outboxes_mutex_);
      outboxes_[request.label] = window.outbox;
    }

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    add_script(content, window_label_script(request.label));
    add_script(content, std::string(opener_link_script()));
    g_signal_connect_data(
        content, "script-message-received::ipc",
        G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
          auto* label = static_cast<std::string*>(data);
          active_->on_message(*label, result);
        }),
        owned_label(request.label), free_label, GConnectFlags(0));
    webkit_user_content_manager_register_script_message_handler(content, "ipc");

    window.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_,
                                               "user-content-manager", content, nullptr));
    g_object_unref(content);
    set_drawing_mode(window.view);
    window.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* gtk_window = GTK_WINDOW(window.window);
    gtk_window_set_title(gtk_window, request.title.c_str());
    gtk_window_set_default_size(gtk_window, static_cast<int>(request.width),
                                static_cast<int>(request.height));
    if (request.min_width > 0 || request.min_height > 0) {
      GdkGeometry hints{};
      hints.min_width = static_cast<int>(request.min_width);
      hints.min_height = static_cast<int>(request.min_height);
      gtk_window_set_geometry_hints(gtk_window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    }
    if (icon_) gtk_window_set_icon(gtk_window, icon_);
    gtk_container_add(GTK_CONTAINER(window.window), GTK_WIDGET(window.view));
    g_signal_connect_data(window.window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                            active_->on_destroyed(*static_cast<std::string*>(data));
                          }),
                          owned_label(request.label), free_label, GConnectFlags(0));
    webkit_web_view_load_uri(window.view, (std::string(kOwnPrefix) + request.url).c_str());
    gtk_widget_show_all(window.window);
    return {};
  }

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

  void set_icon(const WindowIcon& pixels) {
    icon_ = gdk_pixbuf_new_from_data(pixels.data(), GDK_COLORSPACE_RGB, TRUE, 8, kWindowIconSize,
                                     kWindowIconSize, kWindowIconSize * 4, nullptr, nullptr);
  }

  static Desktop* active_;  // the one desktop of the process; main thread only

 private:
  struct Window {
    std::string label;
    GtkWidget* window = nullptr;    // owned by GTK; destroyed with the window
    WebKitWebView* view = nullptr;  // child of `window`
    std::shared_ptr<EventOutbox> outbox;
  };

  void post_flush(const std::string& label) {
    post_to_main([this, label] { flush(label); });
  }

  // Sends the window's next batch; the page's taking it sends the one after. Main thread.
  void flush(const std::string& label) {
    auto it = windows_.find(label);
    if (it == windows_.end()) return;
    const auto batch = it->second.outbox->take(kWindowBatchBytes);
    if (batch.empty()) return;
    send_to_page(
        it->second.view, batch_message(batch),
        [](GObject* view, GAsyncResult* result, gpointer data) {
          std::unique_ptr<std::string> label(static_cast<std::string*>(data));
          GError* error = nullptr;
          JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
              WEBKIT_WEB_VIEW(view), result, &error);
          if (value) g_object_unref(value);
          if (error) g_error_free(error);
          active_->flush(*label);
        },
        owned_label(label));
  }

  static void add_script(WebKitUserContentManager* content, const std::string& source) {
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  }

  void serve(WebKitURISchemeRequest* request) {
    const std::string path = webkit_uri_scheme_request_get_path(request);
    const AssetTable& table = app_.context().assets;
    std::optional<ServedAsset> served;
    if (table.empty()) {
      served = ServedAsset{"/index.html", std::string(missing_ui_page()), "text/html"};
    } else {
      served = serve_asset(table, path);
    }
    if (!served) {
      GError* error =
          g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "asset not found: %s", path.c_str());
      webkit_uri_scheme_request_finish_error(request, error);
      g_error_free(error);
      return;
    }
    GBytes* bytes = g_bytes_new(served->bytes.data(), served->bytes.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(served->bytes.size()));
    webkit_uri_scheme_response_set_content_type(response, served->content_type.c_str());
    webkit_uri_scheme_response_set_status(response, 200, nullptr);
    webkit_uri_scheme_response_set_http_headers(
        response, soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE));
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
  }

  void on_message(const std::string& label, WebKitJavascriptResult* result) {
    auto it = windows_.find(label);
    if (it == windows_.end()) return;
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_string(value)) return;
    gchar* text = jsc_value_to_string(value);
    auto message = nlohmann::json::parse(text, nullptr, false);
    g_free(text);
    if (!message.is_object() || !message.contains("cmd") || !message["cmd"].is_string()) return;
    const uint64_t id = message.value("id", uint64_t{0});
    const char* uri = webkit_web_view_get_uri(it->second.view);
    const std::string page = uri ? uri : "";
    const PageOrigin origin =
        page.starts_with(kOwnPrefix) ? PageOrigin::own() : PageOrigin::foreign(page);
    if (!ready_reported_.count(label)) {
      ready_reported_.insert(label);
      std::fprintf(stderr, "vellox: window %s ready\n", label.c_str());
    }
    auto args = message.contains("args") ? message["args"] : nlohmann::json::object();
    core::Responder responder([this, label, id](core::Answer answer) {
      std::string reply =
          answer ? fmt::format(R"({{"kind":"reply","id":{},"ok":true,"value":{}}})", id, *answer)
                 : fmt::format(R"({{"kind":"reply","id":{},"ok":false,"value":{}}})", id,
                               nlohmann::json(answer.error().text)
                                   .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
      post_to_main([this, label, reply = std::move(reply)] {
        auto window = windows_.find(label);
        if (window != windows_.end()) send_to_page(window->second.view, reply);
      });
    });
    app_.handle_page_call(PageCall{message["cmd"].get<std::string>(), std::move(args), label, label,
                                   origin, std::move(responder)});
  }

  void on_destroyed(std::string label) {
    {
      std::lock_guard lock(outboxes_mutex_);
      if (auto it = outboxes_.find(label); it != outboxes_.end()) {
        it->second->close();
        outboxes_.erase(it);
      }
    }
    windows_.erase(label);
    if (windows_.empty()) gtk_main_quit();
  }

  Application& app_;
  WebKitWebContext* context_ = nullptr;  // owned
  GdkPixbuf* icon_ = nullptr;            // shares the context's icon pixels; lives for the process
  std::map<std::string, Window> windows_;  // main thread only
  std::set<std::string> ready_reported_;   // main thread only
  std::mutex outboxes_mutex_;
  std::map<std::string, std::shared_ptr<EventOutbox>> outboxes_;  // guarded by outboxes_mutex_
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
  desktop.create_context();
  desktop.set_icon(app.context().icon);
  app.attach(&desktop);
  for (const WindowConfig& config : app.context().config.windows) {
    if (auto created = desktop.create_window(config); !created) {
      std::fprintf(stderr, "vellox: cannot create the window %s: %s\n", config.label.c_str(),
                   created.error().text.c_str());
      std::exit(101);
    }
  }
  app.ready();
  gtk_main();
  on_exit();
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(0);
}

}  // namespace vellox::shell
