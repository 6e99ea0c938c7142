#pragma once
// Helpers shared by the notice tests: an application handle, temporary folders, running a program
// (openssl, minisign) to its end, and waiting on a condition with a deadline.

#include <boost/asio/thread_pool.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/app_handle.hpp"

namespace vellox::notice::testing {

// An application handle at version "1.0.5" that drops every event.
class TestApp : public core::AppHandle {
 public:
  void emit(std::string_view, std::string) override {}
  boost::asio::any_io_executor runtime() override { return pool_.get_executor(); }
  [[nodiscard]] std::string version() const override { return "1.0.5"; }
  [[noreturn]] void restart() override { std::abort(); }

 private:
  boost::asio::thread_pool pool_{1};
};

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

}  // namespace vellox::notice::testing
