#pragma once
// A session folder's notes (notes.md, the text exactly as sent) and line
// comments (comments.json, an indented array of Comment). Writes replace the
// whole file atomically and keep the session's index row in step (best
// effort: has_notes, comment_count). A folder whose links lead out of the
// vault, or into the vault's own folder, is refused (see VaultBounds). Run on
// the event-loop thread.

#include <string>
#include <vector>

#include "core/result.hpp"
#include "records/comment.hpp"
#include "vault/vault_state.hpp"

namespace vellox::vault {

// The notes text; "" when the folder has no notes.md.
[[nodiscard]] Result<std::string> read_notes(const VaultState& state,
                                             const std::string& rel_folder_path);
[[nodiscard]] Result<> write_notes(VaultState& state, const std::string& rel_folder_path,
                                   const std::string& content);
// The comments in file order; [] when the folder has no comments.json.
[[nodiscard]] Result<std::vector<records::Comment>> read_comments(
    const VaultState& state, const std::string& rel_folder_path);
[[nodiscard]] Result<> write_comments(VaultState& state, const std::string& rel_folder_path,
                                      const std::vector<records::Comment>& comments);

}  // namespace vellox::vault
