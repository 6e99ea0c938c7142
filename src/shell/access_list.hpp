#pragma once
// The window access list: which shell facility commands ("plugin:<facility>|<command>")
// each window may call, by window label, and the opener's URL scope. Built
// once with the shell configuration and read-only afterwards; `admit_call`
// takes the list's lock for one call's lookups only, so any thread may ask.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace vellox::shell {

// Where the calling page came from: one of the application's own pages (served
// from the asset table), or any other address.
struct PageOrigin {
  enum class Kind { Own, Foreign };
  Kind kind = Kind::Own;
  std::string url;  // the page's address; only read for foreign pages

  [[nodiscard]] static PageOrigin own() { return {}; }
  [[nodiscard]] static PageOrigin foreign(std::string url) {
    return {Kind::Foreign, std::move(url)};
  }
};

struct CommandGrant {
  std::vector<std::string> window_patterns;
  std::vector<std::string> webview_patterns;
  std::optional<uint64_t> scope_key;
  // Own pages when empty; otherwise the URL pattern a foreign page must match.
  std::optional<std::string> foreign_url_pattern;
};

// An allow list and a deny list of JSON values, read by the facility that owns it.
struct Scope {
  std::vector<nlohmann::json> allow;
  std::vector<nlohmann::json> deny;
};

class AccessList {
 public:
  using Table = std::map<std::string, std::vector<CommandGrant>, std::less<>>;

  AccessList(Table allowed, Table denied, std::map<std::string, Scope, std::less<>> facility_scopes,
             bool own_commands_listed);

  // The program's list: 101 facility commands for the windows "main" and "pane-*",
  // own pages only, and the opener's scope of mailto:, tel:, http:// and https:// URLs.
  [[nodiscard]] static std::shared_ptr<const AccessList> standard();

  // Admits one page call, giving the grants that matched, or refuses it with
  // "Command {} not allowed by ACL". Runs before the call's arguments are read.
  [[nodiscard]] Result<std::vector<CommandGrant>> admit_call(std::string_view identifier,
                                                             std::string_view window_label,
                                                             std::string_view webview_label,
                                                             const PageOrigin& origin) const;

  // The scope of a facility ("opener"), empty when it has none.
  [[nodiscard]] Scope facility_scope(std::string_view facility) const;

  [[nodiscard]] std::size_t allowed_count() const;

 private:
  mutable std::mutex mutex_;
  const Table allowed_;
  const Table denied_;
  const std::map<std::string, Scope, std::less<>> facility_scopes_;
  const bool own_commands_listed_;
};

// The text of a refused call.
[[nodiscard]] std::string not_allowed_by_acl(std::string_view identifier);

}  // namespace vellox::shell
