#pragma once
// The user's macros: one indented JSON array of Macro in the vault's own
// folder (.lumadorix/macros.json). Each command reads the whole file, changes
// the list and writes it back whole (atomically). A file that cannot be read
// as a list counts as empty (a link, a FIFO or a device in its place too, read
// by no path and never waited on); before a write replaces such a file, it is
// kept beside it as "macros.unreadable-<ms>.json", so the user's data is never
// lost silently. Run on the event-loop thread.

#include <filesystem>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "records/macro.hpp"
#include "vault/vault_state.hpp"

namespace vellox::vault {

// What read_macros found.
struct StoredMacros {
  std::vector<records::Macro> macros;  // empty when the file is missing or unreadable
  bool unreadable = false;             // something is there but is not a list of macros
};

[[nodiscard]] Result<std::filesystem::path> macros_path(const VaultState& state);
[[nodiscard]] StoredMacros read_macros(const std::filesystem::path& file);
// Keeps an unreadable file aside, then writes `macros` as the whole file.
[[nodiscard]] Result<> write_macros(const std::filesystem::path& file, const StoredMacros& before,
                                    const std::vector<records::Macro>& macros);

[[nodiscard]] Result<std::vector<records::Macro>> list_macros(const VaultState& state);
// Replaces the first macro with the entry's id in place, else appends it.
[[nodiscard]] Result<> save_macro(const VaultState& state, const records::Macro& entry);
// Removes every macro with `id` (rewriting the file also when none has it).
[[nodiscard]] Result<> delete_macro(const VaultState& state, const std::string& id);
// The file becomes, for each id in order, a copy of the first macro with that id.
[[nodiscard]] Result<> reorder_macros(const VaultState& state, const std::vector<std::string>& ids);

}  // namespace vellox::vault
