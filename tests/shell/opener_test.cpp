/*
 * Tests how a link leaves the application: first the scope check on the URL and the optional
 * program, then the start of the system's handler. The check runs on scope objects alone and
 * starts nothing. For the start, a fixture puts a script named xdg-open at the front of PATH,
 * which writes what it received to files that the tests wait for and read. The tests change PATH
 * and other variables of their own process, so each restores what it set.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "shell/access_list.hpp"
#include "shell/opener.hpp"
#include "shell/spawn.hpp"

namespace vellox::shell {
namespace {

namespace fs = std::filesystem;

TEST(OpenerScopeTest, OpensOnlyTheFourSchemesWithoutAProgram) {
  const std::vector<Scope> scopes{AccessList::standard()->facility_scope("opener")};
  struct Row {
    const char* url;
    std::optional<std::string> program;
    const char* expected;  // "" when allowed
  };
  // Schemes are matched as written, so upper-case HTTPS and a single slash are refused. The last
  // row names a program, which is refused although its URL uses an allowed scheme.
  for (const Row& row : std::vector<Row>{
           {"https://example.com/a?b=c", std::nullopt, ""},
           {"http://127.0.0.1:8080/", std::nullopt, ""},
           {"mailto:someone@example.com", std::nullopt, ""},
           {"tel:+15551234", std::nullopt, ""},
           {"file:///etc/passwd", std::nullopt, "Not allowed to open url file:///etc/passwd"},
           {"javascript:alert(1)", std::nullopt, "Not allowed to open url javascript:alert(1)"},
           {"HTTPS://example.com", std::nullopt, "Not allowed to open url HTTPS://example.com"},
           {"https:/example.com", std::nullopt, "Not allowed to open url https:/example.com"},
           {"", std::nullopt, "Not allowed to open url "},
           {"https://example.com", std::string("firefox"),
            "Not allowed to open url https://example.com with firefox"},
       }) {
    SCOPED_TRACE(row.url);
    auto allowed = check_url_scope(scopes, row.url, row.program);
    // Folds both outcomes into one text: empty when allowed, otherwise the rejection.
    EXPECT_EQ(allowed ? std::string() : allowed.error().text, row.expected);
  }
}

TEST(OpenerScopeTest, DenyListWins) {
  Scope scope;
  scope.allow.push_back({{"url", "https://*"}});
  // This pattern lies wholly inside the allowed one, so the second URL below matches both lists.
  scope.deny.push_back({{"url", "https://evil.example/*"}});
  EXPECT_TRUE(check_url_scope({scope}, "https://good.example/", std::nullopt));
  EXPECT_FALSE(check_url_scope({scope}, "https://evil.example/x", std::nullopt));
}

// A stand-in xdg-open on PATH that records its arguments, one per line, and the descriptors it
// inherited.
class SystemHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's directory.
    dir_ = fs::temp_directory_path() / fs::path("vellox-opener-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    record_ = dir_ / "record.txt";
    std::ofstream script(dir_ / "xdg-open");
    // The script collects its record under a temporary name and renames it as its last step. Once
    // record.txt exists, it is therefore complete, and env.txt has been written as well. The form
    // ${NAME-unset} prints "unset" only for a variable that does not exist, not for an empty one.
    script << "#!/bin/sh\n"
           << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << record_.string() << ".tmp'\n"
           << "ls /proc/self/fd | sort -n | tr '\\n' ' ' >> '" << record_.string() << ".tmp'\n"
           << "printf '%s' \"${VELLOX_TEST_OWN-unset} ${VELLOX_TEST_SHARED-unset}\" > '"
           << (dir_ / "env.txt").string() << "'\n"
           << "mv '" << record_.string() << ".tmp' '" << record_.string() << "'\n";
    // Closed before it is run: this writes out the buffered text, and Linux refuses to execute a
    // file that is still open for writing.
    script.close();
    fs::permissions(dir_ / "xdg-open", fs::perms::owner_all);
    old_path_ = std::getenv("PATH");
    // The directory goes first so the script wins over an installed xdg-open. The old entries stay
    // because the script needs ls, sort, tr and mv.
    setenv("PATH", (dir_.string() + ":" + old_path_).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", old_path_.c_str(), 1);
    fs::remove_all(dir_);
  }

  // Polls until the script's final rename has happened. After ten seconds without a record the
  // file cannot be opened and the result is empty, so the comparisons of the caller fail instead
  // of hanging.
  std::string wait_for_record() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(record_) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::ifstream in(record_);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path dir_;
  fs::path record_;
  std::string old_path_;
};

TEST_F(SystemHandlerTest, PassesTheTargetAsOneArgumentAndNoDescriptors) {
  // A descriptor of ours without close-on-exec must still not reach the child.
  const int leaked = ::dup(STDERR_FILENO);
  // The space, semicolon, substitution and quotes would be split or interpreted if the target
  // passed through a shell.
  ASSERT_TRUE(open_with_system_handler("https://example.com/a b;$(touch x)'\"&c"));
  const std::string record = wait_for_record();
  ::close(leaked);
  // The script prints one argument per line, so a target split at its space would give a first
  // line ending in "/a".
  EXPECT_EQ(record.substr(0, record.find('\n') + 1), "https://example.com/a b;$(touch x)'\"&c\n");
  // Only standard input, output and error, plus the descriptor ls itself opens to list them.
  const std::string fds = record.substr(record.find('\n') + 1);
  // A further inherited descriptor would lengthen this list, for example to "0 1 2 3 4 ".
  EXPECT_EQ(fds, "0 1 2 3 ") << fds;
  EXPECT_FALSE(fs::exists(dir_ / "x"));
}

TEST_F(SystemHandlerTest, KeepsTheProcessesOwnVariablesToItself) {
  setenv("VELLOX_TEST_OWN", "engine", 1);
  setenv("VELLOX_TEST_SHARED", "user", 1);
  keep_from_children("VELLOX_TEST_OWN");
  ASSERT_TRUE(open_with_system_handler("https://example.com/"));
  // Called just for the wait: env.txt is written before the record appears.
  wait_for_record();
  std::ifstream in(dir_ / "env.txt");
  const std::string seen{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(seen, "unset user");
  // The variable is withheld from the child but must remain set in this process.
  EXPECT_STREQ(std::getenv("VELLOX_TEST_OWN"), "engine");
  unsetenv("VELLOX_TEST_OWN");
  unsetenv("VELLOX_TEST_SHARED");
}

TEST_F(SystemHandlerTest, ReportsAProgramThatCannotStart) {
  // The path does not exist, and that must come back as an error of the call itself, not merely as
  // a child's exit status.
  auto started = spawn_program((dir_ / "missing").string(), {"missing"}, Reap::Yes);
  ASSERT_FALSE(started);
  EXPECT_NE(started.error().text.find("cannot start"), std::string::npos);
}

}  // namespace
}  // namespace vellox::shell
