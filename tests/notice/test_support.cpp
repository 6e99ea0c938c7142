/*
 * Gives the tests scratch folders, whole-file reading and writing, and programs run to their end.
 * `run_program` waits for its child, so files that the child wrote into a scratch folder can be
 * read as soon as it returns.
 */
#include "test_support.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace vellox::notice::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vellox-notice-XXXXXX").string();
  // `mkdtemp` writes the chosen name over the X's, so it needs a writable string, which then holds
  // the real path.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error code the removal does not throw for file system errors, which in a destructor
  // would end the test program.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

int run_program(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
                const std::string& input) {
  int pipe_fds[2];
  // Close-on-exec keeps the child from inheriting the write end; holding that, it would never see
  // the end of its input.
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());

  // The spawn call wants writable, null-terminated pointers. They point into this copy, which must
  // stay unchanged until the call. `argv` needs at least the program name.
  std::vector<std::string> args = argv;
  std::vector<char*> raw;
  for (auto& a : args) raw.push_back(a.data());
  raw.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, raw[0], &actions, nullptr, raw.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[0]);
  if (rc == 0 && !input.empty()) {
    (void)!::write(pipe_fds[1], input.data(), input.size());
  }
  ::close(pipe_fds[1]);
  if (rc != 0) return -1;
  int status = 0;
  // A wait interrupted by a signal is started again.
  while (::waitpid(pid, &status, 0) < 0) {
  }
  // A child killed by a signal also gives -1, like one that never started.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A missing file reads as an empty text.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace vellox::notice::testing
