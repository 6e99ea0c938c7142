/*
 * Serves a page's request to open a URL: it reads the arguments, checks them against the opener's
 * scope and only then starts the system handler. Each step that fails rejects the call and
 * returns, so a call gets one answer.
 */
#include "shell/opener.hpp"

#include <fmt/format.h>

#include "shell/facility_args.hpp"
#include "shell/glob.hpp"
#include "shell/spawn.hpp"

namespace vellox::shell {
namespace {

// Entries without a string "url" match nothing and are passed over, in allow and deny lists alike.
bool url_matches(const std::vector<nlohmann::json>& entries, std::string_view url) {
  for (const auto& entry : entries) {
    if (!entry.is_object()) continue;
    auto pattern = entry.find("url");
    if (pattern != entry.end() && pattern->is_string() &&
        glob_match(pattern->get<std::string>(), url)) {
      return true;
    }
  }
  return false;
}

void open_url(FacilityCall call) {
  FacilityArgs args(call.identifier, call.args);
  auto url = args.text("url");
  if (!url) return call.reject(url.error().text);
  auto program = args.optional_text("with");
  if (!program) return call.reject(program.error().text);
  // Grants of this list carry no command scopes; the facility scope is the opener's own.
  std::vector<Scope> scopes{call.shell->context().access_list->facility_scope("opener")};
  if (auto allowed = check_url_scope(scopes, *url, *program); !allowed) {
    return call.reject(allowed.error().text);
  }
  auto opened = open_with_system_handler(*url);
  if (!opened) return call.reject(opened.error().text);
  // Null means the handler was started; how it ends is not reported.
  call.resolve_null();
}

}  // namespace

Result<> check_url_scope(const std::vector<Scope>& scopes, std::string_view url,
                         const std::optional<std::string>& program) {
  bool allowed = false;
  bool denied = false;
  // All scopes are read before deciding, so a deny wins over an allow in any order: with "tel:*"
  // allowed and "tel:0*" denied, "tel:01" is refused. No scopes means nothing is allowed.
  for (const auto& scope : scopes) {
    allowed = allowed || url_matches(scope.allow, url);
    denied = denied || url_matches(scope.deny, url);
  }
  if (allowed && !denied && !program) return {};
  return Error{fmt::format("Not allowed to open url {}{}", url,
                           program ? fmt::format(" with {}", *program) : std::string())};
}

void add_opener_facilities(FacilityTable& table) { table.add("plugin:opener|open_url", open_url); }

}  // namespace vellox::shell
