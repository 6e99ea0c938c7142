#include "vault/vault_bounds.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "vault/vault_files.hpp"
#include "vault/vault_layout.hpp"
#include "vault/vault_path.hpp"

namespace vellox::vault {
namespace fs = std::filesystem;

namespace {

// The named components of `p` ("/" counts as one); a trailing empty component is dropped.
std::vector<fs::path> components(const fs::path& p) {
  std::vector<fs::path> out;
  for (const auto& part : p) {
    if (!part.empty()) out.push_back(part);
  }
  return out;
}

// True when `p` is `base` or lies under it, compared component by component.
bool is_within(const fs::path& p, const fs::path& base) {
  const auto base_parts = components(base);
  const auto parts = components(p);
  return parts.size() >= base_parts.size() &&
         std::equal(base_parts.begin(), base_parts.end(), parts.begin());
}

// Links followed one after another before the path counts as a loop (as the system does).
constexpr int kMaxLinkHops = 40;

// The first link in `resolved`, with the components after it. weakly_canonical
// leaves a link in the tail it cannot resolve: one that leads nowhere yet.
std::optional<std::pair<fs::path, fs::path>> first_link(const fs::path& resolved) {
  fs::path at;
  for (auto part = resolved.begin(); part != resolved.end(); ++part) {
    at /= *part;
    std::error_code ec;
    const auto kind = fs::symlink_status(at, ec).type();
    if (kind == fs::file_type::not_found) return std::nullopt;
    if (kind != fs::file_type::symlink) continue;
    fs::path rest;
    for (auto after = std::next(part); after != resolved.end(); ++after) rest /= *after;
    return std::make_pair(at, rest);
  }
  return std::nullopt;
}

// `path` with the links in it resolved; a missing tail is taken as written. A
// link that leads nowhere yet is resolved to where it would lead, because that
// is where a folder created through it would appear.
Result<fs::path> resolve_links(fs::path path) {
  for (int hops = 0; hops <= kMaxLinkHops; ++hops) {
    std::error_code ec;
    fs::path resolved = trim_trailing_dots(fs::weakly_canonical(path, ec));
    if (ec) return fs_error(ec);
    const auto link = first_link(resolved);
    if (!link) return resolved;
    const fs::path target = fs::read_symlink(link->first, ec);
    if (ec) return fs_error(ec);
    path = link->first.parent_path() / target / link->second;  // an absolute target replaces all
  }
  return fs_error(std::make_error_code(std::errc::too_many_symbolic_link_levels));
}

}  // namespace

std::string shown_file(std::string_view rel, std::string_view name) {
  while (rel.ends_with('/')) rel.remove_suffix(1);
  return rel.empty() ? std::string(name) : fmt::format("{}/{}", rel, name);
}

VaultBounds::VaultBounds(fs::path real_root)
    : real_root_(std::move(real_root)), own_folder_(real_root_ / kOwnFolder) {}

Result<VaultBounds> VaultBounds::of(const fs::path& root) {
  auto real_root = resolve_links(root);
  if (!real_root) return real_root.error();
  return VaultBounds(std::move(*real_root));
}

Result<VaultBounds> VaultBounds::of(const VaultState& state) {
  auto root = state.require_root();
  if (!root) return root.error();
  return of(*root);
}

Result<> VaultBounds::admit(const fs::path& resolved, std::string_view shown) const {
  if (!is_within(resolved, real_root_)) {
    return Error{fmt::format("Path leads outside the vault: {}", shown)};
  }
  if (is_within(resolved, own_folder_)) {
    return Error{fmt::format("Path is reserved for the vault's index: {}", shown)};
  }
  return {};
}

Result<fs::path> VaultBounds::folder(const fs::path& path, std::string_view shown) const {
  auto resolved = resolve_links(path);
  if (!resolved) return resolved.error();
  if (auto admitted = admit(*resolved, shown); !admitted) return admitted.error();
  return resolved;
}

Result<fs::path> VaultBounds::entry(const fs::path& path, std::string_view shown) const {
  const fs::path named = trim_trailing_dots(path);
  auto parent = resolve_links(named.parent_path());
  if (!parent) return parent.error();
  const fs::path resolved = *parent / named.filename();
  if (auto admitted = admit(resolved, shown); !admitted) return admitted.error();
  if (components(resolved) == components(real_root_)) return Error{std::string(kInvalidPath)};
  return resolved;
}

Result<fs::path> VaultBounds::folder_at(std::string_view rel) const {
  auto joined = join_vault_path(real_root_, rel);
  if (!joined) return joined.error();
  return folder(*joined, rel);
}

Result<fs::path> VaultBounds::file_at(std::string_view rel, std::string_view name) const {
  auto in = folder_at(rel);
  if (!in) return in.error();
  return folder(*in / name, shown_file(rel, name));
}

Result<fs::path> VaultBounds::entry_at(std::string_view rel) const {
  if (names_vault_root(rel)) return Error{std::string(kInvalidPath)};
  auto joined = join_vault_path(real_root_, rel);
  if (!joined) return joined.error();
  return entry(*joined, rel);
}

}  // namespace vellox::vault
