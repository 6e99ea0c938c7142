#pragma once
// Helpers shared by the notice tests: temporary folders, running a program
// (openssl, minisign) to its end, and waiting on a condition with a deadline.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vellox::notice::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Runs `argv` (looked up on PATH) in `cwd` with `input` on standard input and
// its output discarded; answers its exit status, or -1 when it could not start.
int run_program(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
                const std::string& input = {});

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& bytes);

// Polls `done` until it holds or `limit` passes; answers whether it held.
bool wait_until(const std::function<bool()>& done,
                std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace vellox::notice::testing
