/*
 * Makes, discards, lists and recovers the recordings kept under "Auto Log". A path from a caller
 * is first checked as text by check_autolog_entry, then resolved by VaultBounds, and only then is
 * the disk touched. Paths go back out relative to the vault's real root, so what a scan or a
 * creation answers can be handed to discard or recover. What ties the functions together is the
 * metadata file: creation writes it last, and the scan lists only folders that hold it.
 */
#include "vault/autolog.hpp"

#include <chrono>
#include <system_error>

#include "serial/recording_lock.hpp"
#include "vault/make_folders.hpp"
#include "vault/metadata_name.hpp"
#include "vault/rename_no_replace.hpp"
#include "vault/sanitize_name.hpp"
#include "vault/session_folders.hpp"
#include "vault/vault_bounds.hpp"
#include "vault/vault_files.hpp"
#include "vault/vault_layout.hpp"
#include "vault/vault_path.hpp"

namespace vellox::vault {
namespace fs = std::filesystem;

namespace {

// The closing slash is part of the test: "Auto Logs/x" does not match.
constexpr std::string_view kAutoLogPrefix = "Auto Log/";

// Searches from the start again after each removal, so a match formed when the text closes up goes
// too: "/de/dev/v/x" becomes "/dev/x", then "x". `what` must not be empty, since an empty text is
// found at 0 for ever.
void erase_all(std::string& text, std::string_view what) {
  for (std::size_t at; (at = text.find(what)) != std::string::npos;) text.erase(at, what.size());
}

}  // namespace

std::string port_label(std::string_view port_name) {
  std::string label(port_name);
  // The prefixes go before the separators are replaced; the other way round "/dev/ttyUSB0" would
  // end as "-dev-ttyUSB0" instead of "ttyUSB0".
  erase_all(label, "/dev/");
  erase_all(label, "\\\\.\\");
  for (char& c : label) {
    if (c == '/' || c == '\\') c = '-';
  }
  return label;
}

Result<> check_autolog_entry(const std::string& rel_path, std::string_view refusal) {
  if (rel_path.compare(0, kAutoLogPrefix.size(), kAutoLogPrefix) != 0) {
    return Error{std::string(refusal)};
  }
  // Tests the rest as a path of its own, so that discard_autolog is not handed "Auto Log" itself
  // and made to remove every recording in it.
  if (names_vault_root(std::string_view(rel_path).substr(kAutoLogPrefix.size()))) {
    return Error{std::string(refusal)};
  }
  if (!keeps_vault_path_rule(rel_path)) return Error{std::string(kInvalidPath)};
  return {};
}

Result<AutologRecording> create_autolog_recording(const VaultState& state,
                                                  const std::string& port_name,
                                                  std::optional<std::string> device_id,
                                                  uint32_t baud_rate) {
  auto bounds = VaultBounds::of(state);
  if (!bounds) return bounds.error();
  // File-system calls would cut the name at a NUL.
  if (port_name.find('\0') != std::string::npos) return Error{std::string(kInvalidPath)};
  auto found_auto_log = bounds->folder_at(kAutoLogFolder);
  if (!found_auto_log) return found_auto_log.error();
  const fs::path auto_log = std::move(*found_auto_log);
  if (auto made = make_folders(auto_log); !made) return made.error();

  // One reading of the clock serves both the folder's name and started_at, so the two agree.
  const auto now = std::chrono::system_clock::now();
  const int64_t started_at =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  const std::string base = port_label(port_name) + "_" + session_time_text(now);
  // The name made can differ from `base` by a number at its end, so the path and the metadata
  // below use `*name`.
  auto name = create_free_folder(auto_log, base);
  if (!name) return name.error();
  const fs::path folder = auto_log / *name;
  // Marked before metadata.json makes it a recording that a scan lists.
  auto lock = serial::RecordingLock::hold(folder);

  auto meta = new_session_metadata(new_session_id("al_"), *name, port_name, std::move(device_id),
                                   baud_rate, started_at);
  if (auto written = write_new_session_files(folder, meta); !written) return written.error();
  // A null lock is passed on and does not fail the call: the recording goes ahead unmarked.
  return AutologRecording{relative_form(folder, bounds->real_root()), std::move(lock)};
}

Result<std::string> create_autolog_folder(const VaultState& state, const std::string& port_name,
                                          std::optional<std::string> device_id,
                                          uint32_t baud_rate) {
  // `made` ends with this function and its share of the lock with it, so the caller gets a folder
  // that this call no longer keeps marked.
  auto made = create_autolog_recording(state, port_name, std::move(device_id), baud_rate);
  if (!made) return made.error();
  return std::move(made->rel_path);
}

Result<> discard_autolog(const VaultState& state, const std::string& rel_path) {
  if (auto entry = check_autolog_entry(rel_path, "Can only discard Auto Log entries"); !entry) {
    return entry;
  }
  auto bounds = VaultBounds::of(state);
  if (!bounds) return bounds.error();
  auto target = bounds->entry_at(rel_path);
  if (!target) return target.error();
  std::error_code ec;
  const auto kind = fs::symlink_status(*target, ec).type();
  // A recording that is already gone counts as discarded, so a repeated call succeeds. An entry
  // whose status cannot be read has no directory type and is refused below.
  if (kind == fs::file_type::not_found) return {};
  // A link is not a recording: what it leads to is never removed.
  if (kind != fs::file_type::directory)
    return fs_error(std::make_error_code(std::errc::not_a_directory));
  fs::remove_all(*target, ec);
  if (ec) return fs_error(ec);
  return {};
}

Result<std::vector<std::string>> scan_autolog_orphans(const VaultState& state) {
  auto bounds = VaultBounds::of(state);
  if (!bounds) return bounds.error();
  auto found_auto_log = bounds->folder_at(kAutoLogFolder);
  if (!found_auto_log) return found_auto_log.error();
  const fs::path& auto_log = *found_auto_log;
  std::vector<std::string> found;
  // A vault with no "Auto Log" folder yet has no orphans: an empty list, not an error.
  if (!exists_at(auto_log)) return found;
  std::error_code ec;
  fs::directory_iterator it(auto_log, ec);
  if (ec) return fs_error(ec);
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    const fs::path folder = auto_log / it->path().filename();
    // Kept apart from `ec`, so an entry that cannot be examined is passed over without ending the
    // listing.
    std::error_code kind_ec;
    if (fs::is_directory(folder, kind_ec) && exists_at(folder / kMetadataFile)) {
      found.push_back(relative_form(folder, bounds->real_root()));
    }
  }
  return found;
}

Result<std::string> recover_autolog_orphan(const VaultState& state, const std::string& rel_path,
                                           const std::string& new_name) {
  if (auto entry = check_autolog_entry(rel_path, "Can only recover Auto Log entries"); !entry) {
    return entry.error();
  }
  const std::string clean = sanitize_name(new_name);
  // A trial join onto an empty path refuses an unusable name before any folder is made.
  if (!join_vault_name(fs::path(), clean)) return Error{std::string(kInvalidPath)};
  auto bounds = VaultBounds::of(state);
  if (!bounds) return bounds.error();
  auto source = bounds->entry_at(rel_path);
  if (!source) return source.error();
  if (!exists_at(*source)) return Error{"Source not found"};
  auto found_inbox = bounds->folder_at(kInboxFolder);
  if (!found_inbox) return found_inbox.error();
  const fs::path inbox = std::move(*found_inbox);

  // Keeps what make_folders answers, because undoing it after a failed move takes back the folders
  // made for this recovery.
  auto made = make_folders(inbox);
  if (!made) return made.error();
  auto target = join_vault_name(inbox, first_free_name(inbox, clean));
  if (!target) return target.error();
  if (auto moved = rename_no_replace(*source, *target); !moved) {
    made->undo();
    return moved.error();
  }
  // A recovered link keeps what it leads to untouched.
  std::error_code ec;
  if (fs::symlink_status(*target, ec).type() == fs::file_type::directory) {
    // Runs after the move, so it works on the folder in its new place. It gets the name as the
    // user gave it, not the cleaned and perhaps numbered folder name.
    update_metadata_name(*target, new_name);
  }
  return relative_form(*target, bounds->real_root());
}

}  // namespace vellox::vault
