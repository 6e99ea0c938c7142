/*
 * Starts other programs without a shell, handing them a filtered environment and none of this
 * process's descriptors beyond the standard three. Variables named through keep_from_children()
 * are left out of each later spawn. A successful return means only that the child was started; its
 * exit status is not passed on.
 */
#include "shell/spawn.hpp"

#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>

extern char** environ;

namespace vellox::shell {
namespace {

std::mutex own_variables_mutex;
std::vector<std::string> own_variables;  // guarded by own_variables_mutex

// This process's environment less the variables it keeps to itself.
std::vector<char*> child_environment() {
  std::lock_guard lock(own_variables_mutex);
  std::vector<char*> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    // Whole names are compared, so keeping back "KEY" still passes "KEYS=1" on.
    const std::string_view name = text.substr(0, text.find('='));
    if (std::find(own_variables.begin(), own_variables.end(), name) == own_variables.end()) {
      // These pointers refer to environ's own strings, so the environment must stay unchanged
      // until the spawn is done.
      env.push_back(*entry);
    }
  }
  env.push_back(nullptr);
  return env;
}

}  // namespace

void keep_from_children(std::string name) {
  std::lock_guard lock(own_variables_mutex);
  own_variables.push_back(std::move(name));
}

Result<> spawn_program(const std::string& program, const std::vector<std::string>& args,
                       Reap reap) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  // The strings are not copied, so args must outlive the spawn call; its first element becomes the
  // child's argv[0].
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Ports, sockets, listeners and the index database stay with this process.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The child starts with default signal handling and an empty mask, whatever this process blocks.
  sigset_t all;
  sigfillset(&all);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  // The signal sets above take effect only with these flags.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t pid = 0;
  std::vector<char*> env = child_environment();
  // A program name without a slash is looked up in PATH, and failure comes back as the return
  // value.
  const int rc = posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return Error{fmt::format("cannot start {}: {}", program, std::strerror(rc))};
  // Waiting on a detached thread keeps a finished child from staying a zombie without blocking the
  // caller. The restart uses Reap::No because this process ends at once.
  if (reap == Reap::Yes) {
    std::thread([pid] {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  }
  return {};
}

Result<> open_with_system_handler(const std::string& target) {
  return spawn_program("xdg-open", {"xdg-open", target}, Reap::Yes);
}

}  // namespace vellox::shell
