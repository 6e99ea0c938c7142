#pragma once
// File helpers shared by the vault commands: display texts of file-system
// errors, whole-file UTF-8 reads, atomic whole-file writes, existence checks
// and the relative form of a path under the root. Thread-safe.
//
// The reads and writes take a resolved path (VaultBounds: no link anywhere
// in it) and follow no link on the way (core/open_without_links.hpp): a link
// found there, put in its way after the path was resolved, is refused.

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "core/result.hpp"

namespace vellox::vault {

// The display text of a file-system error ("No such file or directory").
[[nodiscard]] std::string error_text(const std::error_code& ec);
[[nodiscard]] Error fs_error(const std::error_code& ec);

inline constexpr std::string_view kNotUtf8 = "stream did not contain valid UTF-8";

// The whole file as it is. Fails with the system's text; anything but a
// regular file (a FIFO, a device, a socket) is refused without waiting on it,
// "Not a regular file".
[[nodiscard]] Result<std::string> read_file_bytes(const std::filesystem::path& file);

// The whole file as text. Fails with the system's text, or with kNotUtf8 when
// the bytes are not UTF-8.
[[nodiscard]] Result<std::string> read_text_file(const std::filesystem::path& file);

// Writes `content` as the whole of `file`, atomically: the bytes go to a
// temporary file in the same folder, which then takes the file's place, so a
// reader (or a crash) sees either the old file or the new one, never a part.
// A new file appears by a hard link (seen as a creation); an existing one is
// replaced by a rename (seen as a replacement of its contents). A link or a
// special file in the file's place is replaced, never written through.
[[nodiscard]] Result<> write_file_atomically(const std::filesystem::path& file,
                                             std::string_view content);

// Nothing when `file` is missing or a regular file. A link in its place is
// refused with "Path is a symbolic link: {shown}", a folder with "Is a
// directory", anything else that is no regular file (a FIFO, a device, a
// socket) with "Not a regular file: {shown}". Looks at the entry only: opens
// nothing.
[[nodiscard]] Result<> check_plain_file(const std::filesystem::path& file, std::string_view shown);

// True for the names of write_file_atomically's temporary files.
[[nodiscard]] bool is_temporary_name(std::string_view name);

// True when something exists at `path` (links followed); false when its state cannot be read.
[[nodiscard]] bool exists_at(const std::filesystem::path& path);

// `path` relative to `root`, "/"-separated, without leading or trailing
// separator ("" for the root itself). A path outside the root stays whole.
[[nodiscard]] std::string relative_form(const std::filesystem::path& path,
                                        const std::filesystem::path& root);

// `path` without trailing "." and empty components ("a/b/." and "a/b/" name "a/b").
[[nodiscard]] std::filesystem::path trim_trailing_dots(std::filesystem::path path);

}  // namespace vellox::vault
