/*
 * Starts the desktop's opener as a child process by posix_spawn and hands its pid to a detached
 * thread that waits for it. The caller learns only whether the spawn worked; the child's exit
 * status is dropped.
 */
#include "notice/system_opener.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

extern char** environ;

namespace vellox::notice {
namespace {

constexpr const char* kHandler = "xdg-open";

// Owns a posix_spawn_file_actions_t for the life of one spawn.
class SpawnActions {
 public:
  SpawnActions() { ok_ = posix_spawn_file_actions_init(&actions_) == 0; }
  ~SpawnActions() {
    if (ok_) posix_spawn_file_actions_destroy(&actions_);
  }
  // A copy would destroy the same actions object twice.
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;

  [[nodiscard]] bool ok() const { return ok_; }
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
  bool ok_ = false;
};

// An exited child stays a zombie until someone waits for it. The pid is captured by value because
// the thread outlives this call.
void reap_in_background(pid_t pid) {
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

}  // namespace

Result<> open_in_system_handler(const std::string& target) {
  SpawnActions actions;
  if (!actions.ok()) return Error{std::strerror(ENOMEM)};
  // Serial ports, sockets and files of ours must not stay open in the handler.
  int rc = posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1);
  if (rc != 0) return Error{std::strerror(rc)};

  // argv needs writable, null-terminated strings, so both are local copies that live until the
  // spawn returns.
  std::string program = kHandler;
  std::string argument = target;
  std::vector<char*> argv{program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  // The spawn calls return their error number instead of setting errno, hence strerror(rc).
  rc = posix_spawnp(&pid, kHandler, actions.get(), nullptr, argv.data(), environ);
  if (rc != 0) return Error{std::strerror(rc)};
  reap_in_background(pid);
  return {};
}

}  // namespace vellox::notice
