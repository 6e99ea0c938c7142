#pragma once
// The recorder program (recorder_main.cpp) as a second process on a vault:
// started with its standard output on a pipe, killed with SIGKILL when the
// test is done with it or wants it gone without warning.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

extern char** environ;

namespace vellox::vault::testing {

// The recorder process, started with its standard output on a pipe.
class Recorder {
 public:
  Recorder(const std::filesystem::path& root, const std::string& port) {
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string program = VAULT_RECORDER;
    std::string root_text = root.string();
    std::string port_text = port;
    char* argv[] = {program.data(), root_text.data(), port_text.data(), nullptr};
    if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    out_ = out[0];
  }
  ~Recorder() {
    kill();
    if (out_ >= 0) ::close(out_);
  }
  // The first line the recorder printed (its recording's folder).
  std::string first_line() {
    std::string line;
    char c;
    while (::read(out_, &c, 1) == 1 && c != '\n') line.push_back(c);
    return line;
  }
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

}  // namespace vellox::vault::testing
