/*
 * Decides from the text alone whether a path may be joined onto a folder, so links on disk play no
 * part here. Both joins run the rule before they build a path. The rule and the root test share
 * one component walk, which stops at the first part its visitor refuses.
 */
#include "vault/vault_path.hpp"

#include <algorithm>
#include <cctype>
#include <string>

namespace vellox::vault {
namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool has_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// "C:" and the like: a drive makes the path not relative on the platforms that have drives.
bool has_drive(std::string_view text) {
  // The cast matters: std::isalpha is undefined for a negative char, which a UTF-8 byte can be.
  return text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]));
}

bool is_rooted(std::string_view text) { return !text.empty() && is_separator(text.front()); }

// Calls `visit` with each component between separators (empty ones included).
template <class Visit>
bool all_components(std::string_view text, Visit visit) {
  // "a//b" visits "a", "" and "b"; an empty text still visits one empty part.
  std::size_t start = 0;
  while (true) {
    const auto end =
        std::find_if(text.begin() + static_cast<std::ptrdiff_t>(start), text.end(), is_separator);
    const auto stop = static_cast<std::size_t>(end - text.begin());
    if (!visit(text.substr(start, stop - start))) return false;
    if (end == text.end()) return true;
    start = stop + 1;
  }
}

}  // namespace

bool keeps_vault_path_rule(std::string_view rel) {
  if (has_nul(rel) || is_rooted(rel) || has_drive(rel)) return false;
  // Whole parts are compared, so "a..b" passes while "a/../b" is refused, though it would stay
  // inside.
  return all_components(rel, [](std::string_view part) { return part != ".."; });
}

bool names_vault_root(std::string_view rel) {
  return all_components(rel, [](std::string_view part) { return part.empty() || part == "."; });
}

Result<std::filesystem::path> join_vault_path(const std::filesystem::path& root,
                                              std::string_view rel) {
  // Must come before the join: operator/ drops the left side when the right side is absolute.
  if (!keeps_vault_path_rule(rel)) return Error{std::string(kInvalidPath)};
  // Joining an empty path would add a trailing separator to the root.
  if (rel.empty()) return root;
  return root / std::filesystem::path(std::string(rel));
}

Result<std::filesystem::path> join_vault_name(const std::filesystem::path& folder,
                                              std::string_view name) {
  // "." needs its own test because the path rule allows it as a component.
  if (name == "." || name == ".." || !keeps_vault_path_rule(name))
    return Error{std::string(kInvalidPath)};
  return folder / std::filesystem::path(std::string(name));
}

}  // namespace vellox::vault
