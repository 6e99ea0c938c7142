/*
 * Answers the page's built-in calls about events, the application, paths and windows.
 * add_core_facilities enters the handlers in the table under their command names; a handler that
 * takes arguments reads them through FacilityArgs, rejects on the first bad one and otherwise
 * resolves with JSON text. The only state kept here between calls is the id counter in
 * event_listen. Window creation goes through window_request, which checks label and address before
 * the shell is asked for a window.
 */
#include "shell/core_facilities.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <filesystem>

#include "shell/facility_args.hpp"

namespace vellox::shell {
namespace {

bool label_char(char c) {
  // Explicit ASCII ranges keep the locale out of it, and the bytes of non-ASCII UTF-8 text fail
  // them all.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '/' || c == ':' || c == '_';
}

bool label_text(std::string_view text) {
  // all_of is true for an empty range, so empty text needs its own test.
  return !text.empty() && std::all_of(text.begin(), text.end(), label_char);
}

std::string json_text(const nlohmann::json& value) {
  // The replace handler puts U+FFFD in place of invalid UTF-8, where the default would throw, for
  // instance on a directory name in another encoding.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// --- event ---

void event_listen(FacilityCall call) {
  FacilityArgs args(call.identifier, call.args);
  auto event = args.text("event");
  if (!event) return call.reject(event.error().text);
  if (!valid_event_name(*event)) return call.reject("invalid event name");
  // Events reach every window; the page's transport keeps its handlers and
  // filters by name. The id lets the page unlisten the same handler.
  static std::atomic<uint64_t> next_id{1};
  const auto& handler = args.value("handler");
  // An unsigned number from the page is echoed, so handler 7 resolves as 7 and the counter stays
  // put; anything else takes the next id.
  call.resolve(json_text(handler.is_number_unsigned() ? handler : nlohmann::json(next_id++)));
}

void event_unlisten(FacilityCall call) {
  FacilityArgs args(call.identifier, call.args);
  auto event = args.text("event");
  if (!event) return call.reject(event.error().text);
  if (!valid_event_name(*event)) return call.reject("invalid event name");
  // event_listen records no listener on this side, so there is nothing to remove once the name is
  // valid.
  call.resolve_null();
}

void event_emit(FacilityCall call) {
  FacilityArgs args(call.identifier, call.args);
  auto event = args.text("event");
  if (!event) return call.reject(event.error().text);
  if (!valid_event_name(*event)) return call.reject("invalid event name");
  call.shell->app().emit(*event, json_text(args.value("payload")));
  call.resolve_null();
}

void event_emit_to(FacilityCall call) {
  FacilityArgs args(call.identifier, call.args);
  auto target = args.text("target");
  if (!target) return call.reject(target.error().text);
  auto event = args.text("event");
  if (!event) return call.reject(event.error().text);
  if (!valid_event_name(*event)) return call.reject("invalid event name");
  call.shell->emit_to(*target, *event, json_text(args.value("payload")));
  call.resolve_null();
}

// --- app ---

void app_version(FacilityCall call) {
  call.resolve(json_text(call.shell->context().identity.version.text()));
}

void app_name(FacilityCall call) { call.resolve(json_text(call.shell->context().identity.name)); }

void app_identifier(FacilityCall call) {
  call.resolve(json_text(call.shell->context().config.identifier));
}

void app_supports_multiple_windows(FacilityCall call) { call.resolve("true"); }

// --- path ---

void path_resolve_directory(FacilityCall call) {
  FacilityArgs args(call.identifier, call.args);
  auto directory = args.text("directory");
  if (!directory) return call.reject(directory.error().text);
  if (*directory != "home") return call.reject(fmt::format("unknown directory {}", *directory));
  // Rejecting keeps the page from taking empty text for a directory and building paths on it.
  if (call.shell->home_dir().empty()) return call.reject("unknown path");
  call.resolve(json_text(call.shell->home_dir()));
}

void path_join(FacilityCall call) {
  FacilityArgs args(call.identifier, call.args);
  auto parts = args.texts("paths");
  if (!parts) return call.reject(parts.error().text);
  call.resolve(json_text(join_paths(*parts)));
}

void path_is_absolute(FacilityCall call) {
  FacilityArgs args(call.identifier, call.args);
  auto path = args.text("path");
  if (!path) return call.reject(path.error().text);
  // Judged by the text alone; the path need not exist.
  call.resolve(path->starts_with('/') ? "true" : "false");
}

// --- windows ---

Result<WindowRequest> window_request(const FacilityCall& call) {
  // The first failing field decides the error, so a caller gets either a complete request or a
  // reason to reject, never a half-filled one.
  FacilityArgs args(call.identifier, call.args);
  auto options = args.object("options");
  if (!options) return options.error();
  FacilityArgs fields(call.identifier, **options);
  auto label = fields.text("label");
  if (!label) return label.error();
  if (!valid_window_label(*label)) {
    return Error{fmt::format(
        "Window label must include only alphanumeric characters, `-`, `/`, `:` and `_`: {}",
        *label)};
  }
  auto url = fields.optional_text("url");
  if (!url) return url.error();
  auto address = own_page_address(url->value_or("index.html"));
  if (!address) return address.error();
  auto title = fields.optional_text("title");
  if (!title) return title.error();
  WindowRequest request;
  request.label = *label;
  // The form returned by own_page_address is stored, without leading slashes, rather than the text
  // the page sent.
  request.url = *address;
  request.title = title->value_or(call.shell->context().config.product_name);
  auto number = [&](std::string_view key, double fallback) {
    const auto& v = fields.value(key);
    // A size that is not a number, or is zero or negative, counts as not given instead of failing
    // the call: width -5 becomes 800, and minWidth "300" as a string becomes 0.
    return v.is_number() && v.get<double>() > 0 ? v.get<double>() : fallback;
  };
  request.width = number("width", 800);
  request.height = number("height", 600);
  request.min_width = number("minWidth", 0);
  request.min_height = number("minHeight", 0);
  const auto& drag = fields.value("dragDropEnabled");
  // Only a JSON boolean is heeded; the string "false" leaves drag and drop enabled.
  request.drag_drop_enabled = drag.is_boolean() ? drag.get<bool>() : true;
  return request;
}

void create_window(FacilityCall call) {
  auto request = window_request(call);
  if (!request) return call.reject(request.error().text);
  auto created = call.shell->create_window(*request);
  if (!created) return call.reject(created.error().text);
  call.resolve_null();
}

void window_close(FacilityCall call) {
  FacilityArgs args(call.identifier, call.args);
  // Without a label the call closes the window it came from.
  auto label = args.optional_text("label");
  if (!label) return call.reject(label.error().text);
  // Answer first: the calling window may be the one that goes away.
  call.resolve_null();
  (void)call.shell->close_window(label->value_or(call.window_label));
}

void all_windows(FacilityCall call) { call.resolve(json_text(call.shell->window_labels())); }

void window_title(FacilityCall call) {
  call.resolve(json_text(call.shell->context().config.product_name));
}

}  // namespace

// Event names and window labels share one rule: "app:ready_1" passes, while "my event" and "a.b"
// do not.
bool valid_event_name(std::string_view name) { return label_text(name); }
bool valid_window_label(std::string_view label) { return label_text(label); }

Result<std::string> own_page_address(std::string_view url) {
  const auto refuse = [&] {
    return Error{
        fmt::format("Only the application's own pages can be opened in a window: {}", url)};
  };
  // A browser reads //host as an address on another host and treats a backslash like a slash. This
  // test has to come before the leading slashes are stripped below, which would turn //host into a
  // plain relative name.
  if (url.starts_with("//") || url.starts_with("\\")) return refuse();
  const auto colon = url.find(':');
  const auto boundary = url.find_first_of("/?#");
  if (colon != std::string_view::npos && (boundary == std::string_view::npos || colon < boundary)) {
    return refuse();
  }
  std::string address(url);
  while (address.starts_with('/')) address.erase(0, 1);
  // What is left names no page, so index.html goes in front: "/" ends as "index.html" and
  // "/#settings" as "index.html#settings".
  if (address.empty() || address.starts_with('#') || address.starts_with('?')) {
    address.insert(0, "index.html");
  }
  return address;
}

std::string join_paths(const std::vector<std::string>& parts) {
  std::filesystem::path joined;
  for (const auto& part : parts) {
    // Appending an empty part would add a trailing separator, turning "a" into "a/".
    if (part.empty()) continue;
    // An absolute part replaces what was joined before it: "a" then "/b" gives "/b".
    joined /= part;
  }
  // Resolves dots in the text without touching the disk, so symbolic links are not followed: "a",
  // "..", "b" gives "b". No parts at all give empty text.
  return joined.lexically_normal().string();
}

void add_core_facilities(FacilityTable& table) {
  table.add("plugin:event|listen", event_listen);
  table.add("plugin:event|unlisten", event_unlisten);
  table.add("plugin:event|emit", event_emit);
  table.add("plugin:event|emit_to", event_emit_to);
  table.add("plugin:app|version", app_version);
  table.add("plugin:app|shell_version", app_version);
  table.add("plugin:app|name", app_name);
  table.add("plugin:app|identifier", app_identifier);
  table.add("plugin:app|supports_multiple_windows", app_supports_multiple_windows);
  table.add("plugin:path|resolve_directory", path_resolve_directory);
  table.add("plugin:path|join", path_join);
  table.add("plugin:path|is_absolute", path_is_absolute);
  table.add("plugin:webview|create_webview_window", create_window);
  table.add("plugin:webview|get_all_webviews", all_windows);
  // Shares its handler with create_webview_window, as the two window lists share theirs, so a
  // change to either handler shows under both names.
  table.add("plugin:window|create", create_window);
  table.add("plugin:window|close", window_close);
  table.add("plugin:window|get_all_windows", all_windows);
  table.add("plugin:window|title", window_title);
}

}  // namespace vellox::shell
