#pragma once
// The replacement of the program's own file by an update. This is
// the platform seam for updates (Linux here). Any thread; one StagedProgram
// belongs to one thread at a time.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "core/unique_fd.hpp"

namespace vellox::notice {

// The platform key under which the update manifest lists this build
// ("linux-x86_64", "linux-aarch64").
[[nodiscard]] std::string_view update_platform_key();

// Removes the temporary files that downloads ended before their time (the
// process killed, the machine off) left beside `target`, named as
// StagedProgram names them. A file that a download in progress, in this
// process or another, still writes is kept. Failures are ignored.
void remove_stale_staged_programs(const std::filesystem::path& target);

// A new program being written to a temporary file beside the installed one,
// so that it can be checked on disk and then take the installed file's place
// in one rename. The temporary file is removed unless install() succeeded;
// while it is written it holds a lock on it that tells other processes it is
// in use.
class StagedProgram {
 public:
  // Creates the temporary file beside `target`, a regular file, after removing
  // the stale ones. Fails with a display text naming `target` when it is not
  // one or its folder is not writable.
  [[nodiscard]] static Result<StagedProgram> create(const std::filesystem::path& target);

  StagedProgram(StagedProgram&& other) noexcept;
  StagedProgram& operator=(StagedProgram&&) = delete;
  StagedProgram(const StagedProgram&) = delete;
  StagedProgram& operator=(const StagedProgram&) = delete;
  ~StagedProgram();

  [[nodiscard]] Result<> append(std::string_view bytes);
  [[nodiscard]] uint64_t size() const { return size_; }
  // The temporary file, open for reading back what was written.
  [[nodiscard]] int fd() const { return fd_.get(); }

  // Gives the new file the target's permission bits, flushes it to disk and
  // renames it over the target. On failure the target is untouched.
  [[nodiscard]] Result<> install();

 private:
  StagedProgram(std::filesystem::path target, std::string temp_path, UniqueFd fd, unsigned mode);

  std::filesystem::path target_;
  std::string temp_path_;  // empty once renamed into place or moved from
  UniqueFd fd_;
  unsigned mode_;  // the target's permission bits
  uint64_t size_ = 0;
};

}  // namespace vellox::notice
