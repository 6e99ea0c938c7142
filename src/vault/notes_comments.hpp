#pragma once
// A session folder's notes (notes.md, the text exactly as sent) and line
// comments (comments.json, an indented array of Comment). Writes replace the
// whole file atomically and keep the session's index row in step (best
// effort: has_notes, comment_count). A folder whose links lead out of the
// vault, or into the vault's own folder, is refused (see VaultBounds). A
// folder that a recording has left goes where the recording went, and one in
// "Auto Log" that holds no recording is refused (see recording_places.hpp), so
// no folder is made beside a recording. A folder that does not exist (renamed,
// moved or deleted meanwhile) is refused ("No recording at {rel}"): writes
// never make a folder. Run on the event-loop thread, one at a time: each
// command's read and write of a file is one step.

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
// Replaces the notes whatever they are now; answers the folder written (vault-relative).
[[nodiscard]] Result<std::string> write_notes(VaultState& state, const std::string& rel_folder_path,
                                              const std::string& content);
// Replaces the notes only while they are still `read_text`, the text the page
// last read or saved there (a missing notes.md reads as ""): notes another
// window saved meanwhile are refused (kNotesChangedElsewhere), never
// overwritten unseen. Answers the folder written.
[[nodiscard]] Result<std::string> edit_notes(VaultState& state, const std::string& rel_folder_path,
                                             const std::string& read_text,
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
// or is added at the end. `seen` holds each existing comment the edit changes or
// removes as the page last saw it: when one of them has changed since, or is
// gone while the edit puts it back, the whole edit is refused
// (kCommentChangedElsewhere, kCommentDeletedElsewhere). Two windows' edits of
// one folder thus never undo each other. Answers the list as written and where.
[[nodiscard]] Result<CommentsAt> edit_comments(VaultState& state,
                                               const std::string& rel_folder_path,
                                               const std::vector<records::Comment>& put,
                                               const std::vector<std::string>& remove,
                                               const std::vector<records::Comment>& seen);

inline constexpr std::string_view kNotesChangedElsewhere =
    "The notes were changed elsewhere since they were read";
inline constexpr std::string_view kCommentChangedElsewhere =
    "This comment was changed elsewhere since it was read";
inline constexpr std::string_view kCommentDeletedElsewhere =
    "This comment was deleted elsewhere since it was read";

inline constexpr std::string_view kNotesChanged = "notes-changed";
inline constexpr std::string_view kCommentsChanged = "comments-changed";
// The payload of both events: {"relFolderPath":rel}
[[nodiscard]] std::string folder_changed_payload(std::string_view rel_folder_path);

}  // namespace vellox::vault
