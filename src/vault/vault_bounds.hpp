#pragma once
// Where a path under the vault really leads. Every command that reaches into
// the vault resolves its targets here, so that a symbolic link never carries a
// change out of the vault, and the vault's own folder (which holds the open
// index) is never the target of an item, notes or comments command.
//
// A resolved path holds no link at the moment it is resolved: callers act on
// the resolved path, never on the joined text, and create missing folders with
// make_folders, which follows no link. Reads the disk; thread-safe.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "vault/vault_state.hpp"

namespace vellox::vault {

// How the file `name` in the folder `rel` is named in a refusal: "<rel>/<name>",
// `rel` without trailing separators.
[[nodiscard]] std::string shown_file(std::string_view rel, std::string_view name);

class VaultBounds {
 public:
  // The bounds of the vault at `root`, the links in the root's own path
  // resolved (a missing tail is taken as written). Fails with the system's text.
  [[nodiscard]] static Result<VaultBounds> of(const std::filesystem::path& root);
  // The bounds of the open vault; "Vault not initialized" while none is open.
  [[nodiscard]] static Result<VaultBounds> of(const VaultState& state);

  // The root with its links resolved.
  [[nodiscard]] const std::filesystem::path& real_root() const { return real_root_; }

  // `path` with every link in it resolved, for a folder that a command reads,
  // writes or creates things in; a missing tail is taken as written. Refused
  // (see admit) unless it is the root or lies under it.
  [[nodiscard]] Result<std::filesystem::path> folder(const std::filesystem::path& path,
                                                     std::string_view shown) const;

  // The entry that `path` names, for a command that renames, moves or deletes
  // it: the links above it are resolved, a link in its last place is the link
  // itself (and is what the command changes). Trailing "." components name
  // the entry before them. Refused (see admit) unless it lies under the root;
  // the root itself is "Invalid path".
  [[nodiscard]] Result<std::filesystem::path> entry(const std::filesystem::path& path,
                                                    std::string_view shown) const;

  // The folder `rel` (a relative path under the vault path rule; empty: the
  // root) resolved by folder(). "Invalid path" when `rel` breaks the rule.
  [[nodiscard]] Result<std::filesystem::path> folder_at(std::string_view rel) const;

  // The file `name` in the folder `rel`, for a command that reads it: the
  // folder resolved by folder_at(), then the file's own link, if it is one, so
  // that a file leading out of the vault is refused like a folder (shown as
  // "<rel>/<name>"). "Invalid path" when `rel` breaks the vault path rule.
  [[nodiscard]] Result<std::filesystem::path> file_at(std::string_view rel,
                                                      std::string_view name) const;

  // The item `rel` resolved by entry(). "Invalid path" when `rel` breaks the
  // vault path rule or names the root.
  [[nodiscard]] Result<std::filesystem::path> entry_at(std::string_view rel) const;

  // Accepts a resolved path that is the root or lies under it, outside the
  // vault's own folder. Otherwise: "Path leads outside the vault: {shown}" or
  // "Path is reserved for the vault's index: {shown}".
  [[nodiscard]] Result<> admit(const std::filesystem::path& resolved, std::string_view shown) const;

 private:
  explicit VaultBounds(std::filesystem::path real_root);

  std::filesystem::path real_root_;   // constant after construction
  std::filesystem::path own_folder_;  // real_root_ joined with the vault's own folder
};

}  // namespace vellox::vault
