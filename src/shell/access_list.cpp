/*
 * Decides whether a page may call a command, using tables keyed by identifiers such as
 * "plugin:event|listen". standard() fills the allowed table from a fixed list of facility
 * commands. admit_call takes an identifier through the denied table, the allowed table and then
 * the origin and label patterns of its grants, and answers the grants that fit. Scopes are kept
 * apart under the bare facility name; admit_call does not look at them.
 */
#include "shell/access_list.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <utility>

#include "shell/glob.hpp"

namespace vellox::shell {
namespace {

constexpr std::string_view kFacilityPrefix = "plugin:";

struct FacilityCommands {
  std::string_view facility;
  std::vector<std::string_view> commands;
};

// Every facility command a window of the application may call.
std::vector<FacilityCommands> granted_commands() {
  // A command left out here gets no entry in the standard list's allowed table, so admit_call
  // refuses it whatever the window.
  return {
      {"app",
       {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
        "supports_multiple_windows", "shell_version", "version"}},
      {"event", {"emit", "emit_to", "listen", "unlisten"}},
      {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
      {"menu",
       {"append",
        "create_default",
        "get",
        "insert",
        "is_checked",
        "is_enabled",
        "items",
        "new",
        "popup",
        "prepend",
        "remove",
        "remove_at",
        "set_accelerator",
        "set_as_app_menu",
        "set_as_help_menu_for_nsapp",
        "set_as_window_menu",
        "set_as_windows_menu_for_nsapp",
        "set_checked",
        "set_enabled",
        "set_icon",
        "set_text",
        "text"}},
      {"opener", {"open_url", "reveal_item_in_dir"}},
      {"path",
       {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
        "resolve_directory"}},
      {"resources", {"close"}},
      {"tray",
       {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
        "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path",
        "set_title", "set_tooltip", "set_visible"}},
      {"updater", {"check", "download", "download_and_install", "install"}},
      {"webview",
       {"create_webview_window", "get_all_webviews", "internal_toggle_devtools", "webview_position",
        "webview_size"}},
      {"window",
       {"activity_name",
        "available_monitors",
        "close",
        "create",
        "current_monitor",
        "cursor_position",
        "get_all_windows",
        "inner_position",
        "inner_size",
        "internal_toggle_maximize",
        "is_always_on_top",
        "is_closable",
        "is_decorated",
        "is_enabled",
        "is_focused",
        "is_fullscreen",
        "is_maximizable",
        "is_maximized",
        "is_minimizable",
        "is_minimized",
        "is_resizable",
        "is_visible",
        "monitor_from_point",
        "outer_position",
        "outer_size",
        "primary_monitor",
        "scale_factor",
        "scene_identifier",
        "theme",
        "title"}},
  };
}

// An empty pattern list matches no label, so a grant with neither window nor webview patterns
// admits no call.
bool matches_any(const std::vector<std::string>& patterns, std::string_view label) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const std::string& p) { return glob_match(p, label); });
}

// A grant serves one kind of page: without a URL pattern it fits own pages alone, and with one it
// fits foreign pages whose URL matches, but own pages no longer.
bool origin_fits(const CommandGrant& grant, const PageOrigin& origin) {
  if (!grant.foreign_url_pattern) return origin.kind == PageOrigin::Kind::Own;
  return origin.kind == PageOrigin::Kind::Foreign &&
         glob_match(*grant.foreign_url_pattern, origin.url);
}

}  // namespace

std::string not_allowed_by_acl(std::string_view identifier) {
  return fmt::format("Command {} not allowed by ACL", identifier);
}

AccessList::AccessList(Table allowed, Table denied,
                       std::map<std::string, Scope, std::less<>> facility_scopes,
                       bool own_commands_listed)
    : allowed_(std::move(allowed)),
      denied_(std::move(denied)),
      facility_scopes_(std::move(facility_scopes)),
      own_commands_listed_(own_commands_listed) {}

std::shared_ptr<const AccessList> AccessList::standard() {
  // No foreign URL pattern is set, so with this list a foreign page is refused whatever it calls.
  const CommandGrant grant{{"main", "pane-*"}, {}, std::nullopt, std::nullopt};
  Table allowed;
  for (const auto& [facility, commands] : granted_commands()) {
    for (std::string_view command : commands) {
      // The key must have the exact form admit_call is asked for: facility "event" and command
      // "emit" give "plugin:event|emit".
      allowed.emplace(fmt::format("{}{}|{}", kFacilityPrefix, facility, command),
                      std::vector<CommandGrant>{grant});
    }
  }
  Scope opener;
  for (const char* url : {"mailto:*", "tel:*", "http://*", "https://*"}) {
    opener.allow.push_back(nlohmann::json{{"url", url}});
  }
  std::map<std::string, Scope, std::less<>> scopes;
  // Keyed without the prefix that command identifiers carry, so facility_scope has to be asked for
  // plain "opener".
  scopes.emplace("opener", std::move(opener));
  return std::make_shared<const AccessList>(std::move(allowed), Table{}, std::move(scopes), false);
}

Result<std::vector<CommandGrant>> AccessList::admit_call(std::string_view identifier,
                                                         std::string_view window_label,
                                                         std::string_view webview_label,
                                                         const PageOrigin& origin) const {
  std::lock_guard lock(mutex_);
  const bool facility = identifier.starts_with(kFacilityPrefix);
  // While own commands are not listed, own pages may call them without a look at either table. The
  // empty vector is a success without grants, not a refusal, so a caller must test the result and
  // not its size.
  if (!facility && !own_commands_listed_ && origin.kind == PageOrigin::Kind::Own) {
    return std::vector<CommandGrant>{};
  }
  const Error refused{not_allowed_by_acl(identifier)};
  // Being in the denied table is enough: the grants stored there are not looked at, and an allowed
  // entry for the same identifier does not help.
  if (denied_.find(identifier) != denied_.end()) return refused;
  auto entry = allowed_.find(identifier);
  if (entry == allowed_.end()) return refused;
  std::vector<CommandGrant> admitted;
  for (const CommandGrant& grant : entry->second) {
    if (!origin_fits(grant, origin)) continue;
    // One matching label is enough, window or webview. The loop goes on after a match, so the
    // caller gets copies of all grants that fit, usable after the lock is released.
    if (matches_any(grant.window_patterns, window_label) ||
        matches_any(grant.webview_patterns, webview_label)) {
      admitted.push_back(grant);
    }
  }
  if (admitted.empty()) return refused;
  return admitted;
}

Scope AccessList::facility_scope(std::string_view facility) const {
  std::lock_guard lock(mutex_);
  auto it = facility_scopes_.find(facility);
  // An unknown facility gets an empty scope, the same answer as one registered with nothing in it.
  return it == facility_scopes_.end() ? Scope{} : it->second;
}

std::size_t AccessList::allowed_count() const {
  std::lock_guard lock(mutex_);
  return allowed_.size();
}

}  // namespace vellox::shell
