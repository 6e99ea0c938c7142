#pragma once
// A session folder's notes (notes.md, the text exactly as sent) and line
// comments (comments.json, an indented array of Comment). Writes replace the
// whole file atomically and keep the session's index row in step (best
// effort: has_notes, comment_count). A folder whose links lead out of the
// vault, or into the vault's own folder, is refused (see VaultBounds). A
// folder that a recording has left goes where the recording went, and one in
// "Auto Log" that holds no recording is refused (see recording_places.hpp), so
// no folder is made beside a recording. Run on the event-loop thread, one at
// a time: each command's read and write of a file is one step.

#include <string>
#include <string_view>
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
// Replaces the whole list; answers the folder written (vault-relative). The
// list a page read from a folder the recording has left is refused ("This
// recording has moved to {place}"): written where the recording went, it
// could drop comments added there since.
[[nodiscard]] Result<std::string> write_comments(VaultState& state,
                                                 const std::string& rel_folder_path,
                                                 const std::vector<records::Comment>& comments);

// The comments of a folder after an edit, and the folder (vault-relative).
struct CommentsAt {
  std::string rel_folder_path;
  std::vector<records::Comment> comments;
};

// One edit of the comments as they are on disk now: the comments with an id in
// `remove` go, then each of `put` replaces the comment with its id in its place
// or is added at the end. Two windows' edits of one folder thus never undo each
// other. Answers the list as written and where.
[[nodiscard]] Result<CommentsAt> edit_comments(VaultState& state,
                                               const std::string& rel_folder_path,
                                               const std::vector<records::Comment>& put,
                                               const std::vector<std::string>& remove);

inline constexpr std::string_view kCommentsChanged = "comments-changed";
// {"relFolderPath":rel}
[[nodiscard]] std::string comments_changed_payload(std::string_view rel_folder_path);

}  // namespace vellox::vault
