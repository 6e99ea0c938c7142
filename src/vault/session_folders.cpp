/*
 * Creates a session folder on disk and enters it in the index. The name comes from the local start
 * time, and mkdir claims it, adding a number while the name is taken. The metadata, empty notes
 * and empty comment list are then written, and the index row is inserted last, so it is only added
 * for a folder whose files were all written. The first failing step ends the work with its error,
 * and what was made before it stays.
 */
#include "vault/session_folders.hpp"

#include <fmt/format.h>

#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <random>
#include <system_error>
#include <variant>

#include "vault/index_db.hpp"
#include "vault/make_folders.hpp"
#include "vault/vault_bounds.hpp"
#include "vault/vault_files.hpp"
#include "vault/vault_layout.hpp"
#include "vault/vault_path.hpp"

namespace vellox::vault {
namespace fs = std::filesystem;

// Only looks and reserves nothing: the answer can be taken before it is used. With "Boot" and
// "Boot 2" present it gives "Boot 3".
std::string first_free_name(const fs::path& parent, const std::string& base) {
  if (!exists_at(parent / base)) return base;
  for (uint64_t n = 2;; ++n) {
    std::string candidate = fmt::format("{} {}", base, n);
    if (!exists_at(parent / candidate)) return candidate;
  }
}

Result<std::string> create_free_folder(const fs::path& parent, const std::string& base) {
  // c_str() ends at the first NUL, so mkdir would otherwise create a folder under a shortened
  // name.
  if (base.find('\0') != std::string::npos)
    return fs_error(std::make_error_code(std::errc::invalid_argument));
  for (uint64_t n = 1;; ++n) {
    std::string candidate = n == 1 ? base : fmt::format("{} {}", base, n);
    // mkdir checks and creates in one step, so two callers can never be given the same folder.
    if (::mkdir((parent / candidate).c_str(), 0777) == 0) return candidate;
    // Only a taken name leads to another try; a missing parent or a denied permission would fail
    // for every number.
    if (errno != EEXIST) return fs_error(std::error_code(errno, std::generic_category()));
  }
}

std::string session_time_text(std::chrono::system_clock::time_point moment) {
  const std::time_t t = std::chrono::system_clock::to_time_t(moment);
  std::tm local{};
  ::localtime_r(&t, &local);
  char text[64];
  // Precise to the minute only, so sessions started within one minute share this text and rely on
  // the added number. Hyphens stand where a clock would have colons.
  const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%d_%H-%M", &local);
  return std::string(text, n);
}

std::string new_session_id(const std::string& prefix) {
  // One engine per thread, so no lock is needed. The 32-bit value is padded to eight hex digits:
  // 0x2a with prefix "s_" gives "s_0000002a".
  static thread_local std::mt19937 engine{std::random_device{}()};
  return fmt::format("{}{:08x}", prefix, static_cast<uint32_t>(engine()));
}

records::SessionMetadata new_session_metadata(std::string id, std::string name,
                                              std::string port_name,
                                              std::optional<std::string> device_id,
                                              uint32_t baud_rate, int64_t started_at) {
  records::SessionMetadata meta;
  meta.id = std::move(id);
  meta.name = std::move(name);
  meta.port_name = std::move(port_name);
  meta.device_id = std::move(device_id);
  meta.baud_rate = baud_rate;
  meta.data_bits = 8;
  meta.parity = "none";
  meta.stop_bits = 1;
  meta.started_at = started_at;
  return meta;
}

Result<> write_new_session_files(const fs::path& folder, const records::SessionMetadata& metadata) {
  // The metadata goes first because its presence is what marks a folder as a session; if this
  // write fails, the other files are not begun.
  if (auto w = write_file_atomically(folder / kMetadataFile,
                                     records::session_metadata_to_json_pretty(metadata));
      !w) {
    return w;
  }
  if (auto w = write_file_atomically(folder / kNotesFile, ""); !w) return w;
  return write_file_atomically(folder / kCommentsFile, "[]");
}

Result<std::string> create_session_folder(VaultState& state, const std::string& port_name,
                                          std::optional<std::string> device_id, uint32_t baud_rate,
                                          const std::string& parent_rel_path) {
  auto bounds = VaultBounds::of(state);
  if (!bounds) return bounds.error();
  const auto now = std::chrono::system_clock::now();
  const int64_t started_at =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  // Resolved before make_folders runs, so a refused parent path leaves nothing created.
  auto found_parent = bounds->folder_at(parent_rel_path);
  if (!found_parent) return found_parent.error();
  const fs::path parent = std::move(*found_parent);

  // Uses the same moment as started_at, so the folder name and the metadata agree.
  const std::string base = session_time_text(now) + "_unnamed";
  if (auto made = make_folders(parent); !made) return made.error();
  auto folder_name = create_free_folder(parent, base);
  if (!folder_name) return folder_name.error();
  // Carries the added number into the shown name: when the folder became base + " 2", the text
  // after base is " 2" and the name is "unnamed 2".
  const std::string display_name =
      *folder_name == base ? "unnamed" : "unnamed" + folder_name->substr(base.size());
  const fs::path folder = parent / *folder_name;

  auto meta = new_session_metadata(new_session_id("s_"), display_name, port_name,
                                   std::move(device_id), baud_rate, started_at);
  if (auto written = write_new_session_files(folder, meta); !written) return written.error();

  std::string rel = relative_form(folder, bounds->real_root());
  // Starts as success and changes only when the callback runs.
  Result<> indexed;
  state.with_index([&](IndexDb& db) {
    indexed = db.insert_session(
        SessionRow{meta.id, rel, meta.name, port_name, meta.device_id, baud_rate, started_at});
  });
  if (!indexed) return indexed.error();
  return rel;
}

}  // namespace vellox::vault
