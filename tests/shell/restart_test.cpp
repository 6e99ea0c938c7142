/*
 * Runs the real program as a child process and checks that the restart_app command replaces it
 * with a fresh copy. The test reads the address line from the program's output, takes the token
 * out of it, posts the command and waits for the first process to end. The restarted copy inherits
 * the same output pipe, so its own address line arrives there as the second line. Port and home
 * directory are chosen by the test, and the copy is stopped at the end by looking up this
 * process's children.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Reads one line from `fd`, waiting at most `timeout`.
std::optional<std::string> read_line(int fd, std::chrono::seconds timeout) {
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    char c;
    // Reads single bytes so that nothing behind the newline is consumed. The second address line
    // may already be in the pipe, and the next call must still find it.
    const ssize_t n = ::read(fd, &c, 1);
    if (n == 1) {
      if (c == '\n') return line;
      line += c;
    } else if (n == 0) {
      // Every writer has closed the pipe. A line begun without its newline is dropped.
      return std::nullopt;
    }
  }
  return std::nullopt;
}

uint16_t free_port() {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays zero, which lets the kernel pick an unused one. getsockname then reads the
  // number back, and closing the socket releases it for the program.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(s);
  return ntohs(addr.sin_port);
}

// Sends one POST and leaves the connection open (restart_app never answers).
int post(uint16_t port, const std::string& token, const std::string& command) {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  const std::string req =
      "POST /ipc/" + command + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
      "\r\nX-Vellox-Token: " + token + "\r\nX-Vellox-Window: main\r\nContent-Length: 2\r\n\r\n{}";
  EXPECT_EQ(::write(s, req.data(), req.size()), static_cast<ssize_t>(req.size()));
  return s;
}

// Finds children through /proc, since the restarted program's process id is never reported to the
// test.
std::vector<pid_t> children_of(pid_t parent) {
  std::vector<pid_t> out;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The program name stands in parentheses and may itself hold spaces or parentheses, so parsing
    // starts behind the last one. "42 (a) b) S 7" gives state S and parent 7.
    const auto close = text.rfind(')');
    // Empty text, as when a process ended after the directory was listed, has no parenthesis and
    // is skipped.
    if (close == std::string::npos) continue;
    char state;
    int ppid;
    if (std::sscanf(text.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == parent) {
      out.push_back(std::stoi(name));
    }
  }
  return out;
}

TEST(RestartTest, StartsTheSameProgramWithTheSameArgumentsAndEndsWithStatusZero) {
  // Orphans of this test (the restarted program) become its children, so it can stop them.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  const fs::path home =
      fs::temp_directory_path() / ("vellox-restart-" + std::to_string(::getpid()));
  fs::create_directories(home);
  const std::string port = std::to_string(free_port());

  int out[2];
  // Both ends close on exec. The child keeps only the copy that dup2 makes as its standard output,
  // because dup2 clears that flag on the new descriptor.
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  std::vector<std::string> env_text{"HOME=" + home.string(), "PATH=/usr/bin:/bin"};
  // These arrays hold pointers into the strings of env_text and args, so those vectors must stay
  // unchanged until the spawn. Both arrays need the closing null.
  std::vector<char*> env;
  for (auto& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  std::vector<std::string> args{VELLOX_BINARY, "--serve", "--port", port};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t first = 0;
  ASSERT_EQ(::posix_spawn(&first, VELLOX_BINARY, &actions, nullptr, argv.data(), env.data()), 0);
  // The parent's write end is closed next. While it was open, the pipe would never report its end,
  // even with the program gone.
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);

  const std::regex address("http://127\\.0\\.0\\.1:" + port + "/\\?token=([A-Za-z0-9_-]{32,})");
  auto line = read_line(out[0], 30s);
  ASSERT_TRUE(line);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(*line, m, address)) << *line;
  const std::string first_token = m[1];

  // The socket is kept so that the test can see below how the old process let go of it.
  const int connection = post(static_cast<uint16_t>(std::stoi(port)), first_token, "restart_app");
  int status = 0;
  // Once the first process is gone, its restarted child has this process as its parent, which the
  // final cleanup relies on.
  ASSERT_EQ(::waitpid(first, &status, 0), first);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  char byte;
  EXPECT_LE(::read(connection, &byte, 1), 0);  // closed without an answer
  ::close(connection);

  // The new process binds the same fixed port: it inherited no listener of the old one.
  auto second_line = read_line(out[0], 30s);
  ASSERT_TRUE(second_line);
  ASSERT_TRUE(std::regex_match(*second_line, m, address)) << *second_line;
  // A new token shows that the second line comes from a new start and is no repetition of the
  // first.
  EXPECT_NE(m[1], first_token);

  for (pid_t child : children_of(::getpid())) {
    ::kill(child, SIGTERM);
    ::waitpid(child, nullptr, 0);
  }
  ::close(out[0]);
  fs::remove_all(home);
}

}  // namespace
