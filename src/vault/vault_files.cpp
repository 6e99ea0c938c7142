/*
 * Reads and replaces whole files through descriptors, and compares or trims paths as text. Both
 * readers share one path: read_text_file adds a UTF-8 check to read_file_bytes. A write goes
 * through a randomly named temporary in the target's own folder, is synced, and only then takes
 * the final name; a failure after the temporary is created removes it. System failures are turned
 * into display text by fs_error.
 */
#include "vault/vault_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include <fmt/format.h>

#include "core/open_without_links.hpp"
#include "core/unique_fd.hpp"
#include "records/utf8_lossy.hpp"

namespace vellox::vault {
namespace fs = std::filesystem;

namespace {

// Shared by write_file_atomically, which builds names with it, and is_temporary_name, which looks
// for it; the two must agree.
constexpr std::string_view kTempMarker = ".vellox-tmp-";

// Gives 16 hexadecimal digits. Each thread seeds its own engine, so no lock is needed.
std::string random_suffix() {
  static thread_local std::mt19937_64 engine{std::random_device{}()};
  return fmt::format("{:016x}", engine());
}

// write may take fewer bytes than offered: if 4 of 10 are taken, the next round offers the
// remaining 6.
Result<> write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    ssize_t n = ::write(fd, content.data(), content.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fs_error(std::error_code(errno, std::system_category()));
    }
    content.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

// Breaks a path into its named components, dropping "." and empty ones.
std::vector<std::string> named_components(const fs::path& p) {
  // The root "/" is dropped as well, so "/a/./b/" and "a/b" both give "a", "b"; relative_form has
  // to tell absolute from relative paths itself.
  std::vector<std::string> out;
  for (const auto& part : p) {
    auto text = part.string();
    if (text.empty() || text == "." || text == "/") continue;
    out.push_back(std::move(text));
  }
  return out;
}

}  // namespace

std::string error_text(const std::error_code& ec) { return ec.message(); }

Error fs_error(const std::error_code& ec) { return Error{error_text(ec)}; }

Result<std::string> read_file_bytes(const fs::path& file) {
  auto opened = core::open_regular_file(file, O_RDONLY);
  if (!opened) return opened.error();
  const int fd = opened->get();
  std::string content;
  struct stat st {};
  // The size is only a hint to save reallocations; the loop below reads until the end, so a file
  // that grows or reports size 0 is still read whole.
  if (::fstat(fd, &st) == 0 && st.st_size > 0)
    content.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fs_error(std::error_code(errno, std::system_category()));
    }
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
  }
  return content;
}

Result<std::string> read_text_file(const fs::path& file) {
  auto content = read_file_bytes(file);
  // A failed read keeps its own error; only bytes that were read are checked.
  if (content && !records::is_valid_utf8(*content)) return Error{std::string(kNotUtf8)};
  return content;
}

Result<> check_plain_file(const fs::path& file, std::string_view shown) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0) {
    if (errno == ENOENT) return {};
    return fs_error(std::error_code(errno, std::system_category()));
  }
  if (S_ISLNK(st.st_mode)) return Error{fmt::format("Path is a symbolic link: {}", shown)};
  if (S_ISDIR(st.st_mode)) return fs_error(std::make_error_code(std::errc::is_a_directory));
  if (!S_ISREG(st.st_mode)) return Error{fmt::format("{}: {}", core::kNotRegularFile, shown)};
  return {};
}

bool is_temporary_name(std::string_view name) {
  return name.find(kTempMarker) != std::string_view::npos;
}

Result<> write_file_atomically(const fs::path& file, std::string_view content) {
  // A null byte would cut the name short in the system calls, and a path ending in "/" names no
  // file.
  if (file.native().find('\0') != std::string::npos || !file.has_filename()) {
    return fs_error(std::make_error_code(std::errc::invalid_argument));
  }
  // Every step names its file in the folder opened here: a link put in the
  // folder's way later carries nothing elsewhere.
  const UniqueFd folder = core::open_without_links(file.parent_path(), O_PATH | O_DIRECTORY);
  if (!folder) return fs_error(std::error_code(errno, std::system_category()));
  const std::string name = file.filename().string();
  const std::string temp = fmt::format(".{}{}{}", name, kTempMarker, random_suffix());
  // O_EXCL makes a clash with an existing name fail instead of overwriting that file.
  UniqueFd fd(::openat(folder.get(), temp.c_str(),
                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!fd) return fs_error(std::error_code(errno, std::system_category()));
  auto written = write_all(fd.get(), content);
  // The data must reach the disk before the name does, or a crash could leave the final name on an
  // incomplete file.
  if (written && ::fsync(fd.get()) != 0)
    written = fs_error(std::error_code(errno, std::system_category()));
  // close is called first in the condition, so it runs even after a failed write, and the earlier
  // error is the one kept.
  if (!fd.close() && written) written = fs_error(std::error_code(errno, std::system_category()));
  if (!written) {
    ::unlinkat(folder.get(), temp.c_str(), 0);
    return written;
  }
  // A new file appears whole through a second name; an existing one (a link
  // in its place included, which is replaced, not followed) by the rename.
  if (::linkat(folder.get(), temp.c_str(), folder.get(), name.c_str(), 0) == 0) {
    ::unlinkat(folder.get(), temp.c_str(), 0);
    return {};
  }
  // Reached on any linkat failure: the name is taken, or the file system has no hard links.
  if (::renameat(folder.get(), temp.c_str(), folder.get(), name.c_str()) != 0) {
    std::error_code ec(errno, std::system_category());
    ::unlinkat(folder.get(), temp.c_str(), 0);
    return fs_error(ec);
  }
  return {};
}

bool exists_at(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec) && !ec;
}

std::string relative_form(const fs::path& path, const fs::path& root) {
  const auto root_parts = named_components(root);
  const auto parts = named_components(path);
  bool under = parts.size() >= root_parts.size() &&
               std::equal(root_parts.begin(), root_parts.end(), parts.begin());
  // Only an absolute root matches an absolute path (and a relative one a relative one).
  if (under && root.is_absolute() != path.is_absolute()) under = false;
  std::string out;
  if (!under) {
    out = path.string();
  } else {
    // The root's components are skipped: root "/v" and path "/v/a/b" start at index 1 and give
    // "a/b".
    for (std::size_t i = root_parts.size(); i < parts.size(); ++i) {
      if (!out.empty()) out += '/';
      out += parts[i];
    }
  }
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

fs::path trim_trailing_dots(fs::path path) {
  // has_relative_path ends the loop at "/", whose file name is empty and whose parent is itself.
  // "a/./" becomes "a/." and then "a", while "." alone becomes an empty path.
  while (path.has_relative_path() && (path.filename().empty() || path.filename() == ".")) {
    path = path.parent_path();
  }
  return path;
}

}  // namespace vellox::vault
