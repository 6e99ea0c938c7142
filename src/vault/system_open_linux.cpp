/*
 * Starts the desktop's folder opener as a child process and returns at once, leaving a detached
 * thread to collect its exit status.
 */
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <thread>

#include "vault/system_open.hpp"
#include "vault/vault_files.hpp"

extern char** environ;

namespace vellox::vault {

Result<> open_folder_in_file_manager(const std::filesystem::path& folder) {
  std::string target = folder.string();
  // A C string ends at its first null byte, so the program would be given a shorter path.
  if (target.find('\0') != std::string::npos) {
    return fs_error(std::make_error_code(std::errc::invalid_argument));
  }
  // A path that starts with "-" would read as an option of the program.
  if (!target.empty() && target.front() == '-') target = "./" + target;
  std::string program = "xdg-open";
  char* argv[] = {program.data(), target.data(), nullptr};
  pid_t pid = 0;
  // posix_spawnp returns its error number instead of setting errno.
  int err = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (err != 0) return fs_error(std::error_code(err, std::system_category()));
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return {};
}

}  // namespace vellox::vault
