#pragma once
// `vellox --serve` as a child process: started with extra environment
// variables, its printed address read, and ended with SIGTERM when the object
// goes. For tests and benchmarks that drive the real program over loopback.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace vellox::testing {

class ServedProgram {
 public:
  // Starts `program` with `--serve` and `env` added to this process's
  // environment, and waits for its first line. address() is empty when the
  // program did not start or printed nothing.
  ServedProgram(const std::filesystem::path& program, const std::vector<std::string>& env) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<std::string> args = {program.string(), "--serve"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> vars = env;
    for (char** e = environ; *e; ++e) vars.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
      pid_ = -1;
      ::close(out[0]);
      return;
    }
    std::unique_ptr<FILE, int (*)(FILE*)> stream(::fdopen(out[0], "r"), &::fclose);
    char line[512] = {};
    if (stream && std::fgets(line, sizeof line, stream.get())) address_ = line;
    while (!address_.empty() && (address_.back() == '\n' || address_.back() == '\r')) {
      address_.pop_back();
    }
  }
  ~ServedProgram() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  ServedProgram(const ServedProgram&) = delete;
  ServedProgram& operator=(const ServedProgram&) = delete;

  // "http://127.0.0.1:<port>/?token=<token>", or empty when the program did not start.
  [[nodiscard]] const std::string& address() const { return address_; }
  // The part of the address before "/?token=".
  [[nodiscard]] std::string base() const { return address_.substr(0, address_.find("/?token=")); }
  [[nodiscard]] std::string token() const {
    const auto at = address_.find("token=");
    return at == std::string::npos ? std::string() : address_.substr(at + 6);
  }
  [[nodiscard]] uint16_t port() const {
    const auto colon = address_.rfind(':', address_.find("/?token="));
    return colon == std::string::npos
               ? 0
               : static_cast<uint16_t>(std::stoul(address_.substr(colon + 1)));
  }
  [[nodiscard]] pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::string address_;
};

}  // namespace vellox::testing
