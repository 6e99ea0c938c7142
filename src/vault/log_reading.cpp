#include "vault/log_reading.hpp"

#include "records/utf8_lossy.hpp"

#include "vault/vault_bounds.hpp"
#include "vault/vault_files.hpp"
#include "vault/vault_layout.hpp"
#include "vault/vault_path.hpp"

namespace vellox::vault {
namespace {

// True when `line` holds only Unicode white space. Only ASCII white space and
// the multi-byte spaces can occur in valid UTF-8 text.
bool is_blank(std::string_view line) {
  for (std::size_t i = 0; i < line.size();) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) {
      ++i;
      continue;
    }
    auto rest = line.substr(i);
    auto starts = [&](std::string_view p) { return rest.substr(0, p.size()) == p; };
    if (starts("\xC2\x85") || starts("\xC2\xA0")) {
      i += 2;
      continue;
    }
    if (starts("\xE1\x9A\x80") || starts("\xE2\x80\xA8") || starts("\xE2\x80\xA9") ||
        starts("\xE2\x80\xAF") || starts("\xE2\x81\x9F") || starts("\xE3\x80\x80")) {
      i += 3;
      continue;
    }
    if (starts("\xE2\x80") && rest.size() >= 3 && static_cast<unsigned char>(rest[2]) >= 0x80 &&
        static_cast<unsigned char>(rest[2]) <= 0x8A) {
      i += 3;  // U+2000 to U+200A
      continue;
    }
    return false;
  }
  return true;
}

}  // namespace

std::vector<records::LogEntry> log_entries_of(std::string_view text) {
  std::vector<records::LogEntry> entries;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t nl = text.find('\n', at);
    std::string_view line;
    if (nl == std::string_view::npos) {
      line = text.substr(at);  // the last line, taken whole
      at = text.size();
    } else {
      line = text.substr(at, nl - at);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      at = nl + 1;
    }
    if (is_blank(line) || !records::is_valid_utf8(line)) continue;
    if (auto entry = records::log_entry_from_line(line)) entries.push_back(std::move(*entry));
  }
  return entries;
}

Result<std::vector<records::LogEntry>> read_log(const VaultState& state,
                                                const std::string& rel_folder_path) {
  auto bounds = VaultBounds::of(state);
  if (!bounds) return bounds.error();
  auto file = bounds->file_at(rel_folder_path, kLogFile);
  if (!file) return file.error();
  if (!exists_at(*file)) return std::vector<records::LogEntry>{};
  auto bytes = read_file_bytes(*file);
  if (!bytes) return bytes.error();
  auto entries = log_entries_of(*bytes);
  // A line torn inside a character is skipped like any other torn line; only a
  // file with nothing readable in it says why.
  if (entries.empty() && !records::is_valid_utf8(*bytes)) return Error{std::string(kNotUtf8)};
  return entries;
}

}  // namespace vellox::vault
