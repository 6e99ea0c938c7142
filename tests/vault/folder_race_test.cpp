// Programs sharing one vault and asking for new folders at the same moment
// each get folders of their own, never one folder between two of them.

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <list>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "vault_fixture.hpp"

// For each command, four child processes open the same vault, report "ready", and wait for a
// newline before making forty folders each. The test releases them only once all are ready, then
// reads the printed paths and compares folders and metadata ids across all of them. Racer owns one
// child's pipes and process id.
extern char** environ;

namespace vellox::vault::testing {
namespace {

constexpr int kRacers = 4;
constexpr int kFoldersEach = 40;

// One racer process, with its standard input and output on pipes.
class Racer {
 public:
  // If a pipe or the spawn fails, nothing is thrown: line() then answers an empty string, and the
  // test stops at its "ready" check.
  Racer(const fs::path& root, const std::string& command) {
    int in[2];
    int out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // posix_spawn takes non-const char pointers, so the arguments are local copies that live until
    // the call returns.
    std::string program = VAULT_FOLDER_RACER;
    std::string root_text = root.string();
    std::string command_text = command;
    std::string count = std::to_string(kFoldersEach);
    char* argv[] = {program.data(), root_text.data(), command_text.data(), count.data(), nullptr};
    if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    in_ = in[1];
    out_ = out[0];
  }
  ~Racer() {
    if (in_ >= 0) ::close(in_);
    if (out_ >= 0) ::close(out_);
    // The guard matters: waitpid with -1 would wait for any child, not this one.
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  Racer(const Racer&) = delete;
  Racer& operator=(const Racer&) = delete;

  // The next line printed, without its line end; empty at the end of the output.
  std::string line() {
    // One byte per read, so nothing after the line end is taken from the pipe and lost to the next
    // call.
    std::string text;
    char c;
    while (::read(out_, &c, 1) == 1 && c != '\n') text.push_back(c);
    return text;
  }
  void go() { [[maybe_unused]] auto n = ::write(in_, "\n", 1); }

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
};

TEST(FolderRaceTest, ProgramsAskingAtOnceNeverShareAFolder) {
  for (const std::string command : {"create_autolog_folder", "create_session_folder"}) {
    SCOPED_TRACE(command);
    TempDir tmp;
    const fs::path root = tmp.path() / "Vault";
    // A list, because Racer can be neither copied nor moved and a growing vector would need that.
    std::list<Racer> racers;
    for (int i = 0; i < kRacers; ++i) racers.emplace_back(root, command);
    // Every racer must be ready before the first go(), or early starters could finish before the
    // others begin.
    for (auto& racer : racers) ASSERT_EQ(racer.line(), "ready");
    for (auto& racer : racers) racer.go();

    std::set<std::string> folders;
    std::set<std::string> ids;
    for (auto& racer : racers) {
      for (int i = 0; i < kFoldersEach; ++i) {
        const std::string rel = racer.line();
        ASSERT_EQ(rel.rfind("error: ", 0), std::string::npos) << rel;
        EXPECT_TRUE(folders.insert(rel).second) << "handed out twice: " << rel;
        const auto meta = nlohmann::json::parse(read_file(root / rel / "metadata.json"));
        ids.insert(meta.at("id").get<std::string>());
        // The recorded name must match the folder actually handed out, whichever name the race
        // left free.
        if (command == "create_autolog_folder") {
          EXPECT_EQ(meta.at("name"), fs::path(rel).filename().string());
        }
      }
    }
    // 4 racers with 40 folders each must give 160 different paths, and as many different ids.
    EXPECT_EQ(folders.size(), std::size_t{kRacers * kFoldersEach});
    EXPECT_EQ(ids.size(), folders.size()) << "a metadata.json was replaced by another program's";
  }
}

}  // namespace
}  // namespace vellox::vault::testing
