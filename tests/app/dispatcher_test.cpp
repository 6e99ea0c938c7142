#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/dispatcher.hpp"
#include "support/test_app.hpp"
#include "vault/vault_state.hpp"

namespace vellox::app {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using namespace std::string_literals;

// Collects the answers of calls; waits for them with a deadline.
class Answers {
 public:
  // The responder keeps a pointer to this object, so the object must outlive every copy of it.
  core::Responder responder() {
    return core::Responder([this](Answer a) {
      std::lock_guard lock(mutex_);
      // The prefix keeps a rejection apart from a successful answer with the same text.
      answers_.push_back(a ? *a : "rejected: " + a.error().text);
      changed_.notify_all();
    });
  }
  // Returns once `count` answers are there, or after 10 seconds with those that came, so a lost
  // answer fails the comparison instead of hanging the test. Answers that arrived before the wait
  // count too.
  std::vector<std::string> wait_for(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, 10s, [&] { return answers_.size() >= count; });
    return answers_;
  }
  // Does not wait, so it suits commands that answer inside the dispatching call.
  std::vector<std::string> now() {
    std::lock_guard lock(mutex_);
    return answers_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> answers_;  // guarded by mutex_
};

class DispatcherTest : public ::testing::Test {
 protected:
  DispatcherTest() {
    table_.add("list_ports", [](Call&) { return json_answer(json::array({"a"})); });
    // Covers three outcomes in one command: an argument that cannot be read, an error from the
    // body for the port "busy", and success.
    table_.add("close_port", [](Call& call) -> Answer {
      auto port = call.text("portName");
      if (!port) return port.error();
      if (*port == "busy") return Error{"Port busy is not connected"};
      return null_answer();
    });
    table_.add("get_open_ports", [](Call&) { return json_answer(json::array()); });
    table_.add(
        "get_notice",
        [this](Call&) -> Answer {
          // Tasks may run on different runtime threads at once, so the list of thread ids needs
          // the lock.
          std::lock_guard lock(mutex_);
          task_threads_.push_back(std::this_thread::get_id());
          return null_answer();
        },
        Runs::AsTask);
  }

  // Dispatches `name` with `payload` (nothing: raw bytes); gives invoke_handler's result.
  bool dispatch(std::string name, std::optional<json> payload = json::object()) {
    // Each request gets a new responder, so the number of collected answers is the number of
    // requests answered.
    return invoke_handler(table_, CommandRequest{std::move(name), std::move(payload), app_, state_,
                                                 vault_, answers_.responder()});
  }

  testing::TestApp app_;
  AppState state_ = AppState::create();
  vault::VaultState vault_;
  CommandTable table_;
  Answers answers_;
  std::mutex mutex_;
  std::vector<std::thread::id> task_threads_;  // guarded by mutex_
};

TEST_F(DispatcherTest, MatchesWholeNamesExactly) {
  struct Row {
    std::string name;
    bool found;
  };
  // The near misses differ in case, a trailing space, length or an embedded null character. The
  // `s` suffix keeps that character in the string; a plain literal would end at it and match.
  for (const Row& row : std::vector<Row>{{"list_ports", true},
                                         {"List_ports", false},
                                         {"list_ports ", false},
                                         {"list_port", false},
                                         {"list_ports\0"s, false},
                                         {"list_po", false},
                                         {"list_ports_and_more_xx", false},
                                         {"", false}}) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(dispatch(row.name), row.found);
  }
  // Only the match answered; the shell answers the others.
  EXPECT_EQ(answers_.now(), std::vector<std::string>{R"(["a"])"});
}

TEST_F(DispatcherTest, NotFoundTextNamesTheCommandAsSent) {
  EXPECT_EQ(command_not_found("List_ports"), "Command List_ports not found");
}

// A true result means that the name was found, not that the command succeeded. An array payload is
// rejected as a missing key, and an absent one as a bytes payload.
TEST_F(DispatcherTest, AnswersEveryMatchedCallOnceWhateverTheOutcome) {
  EXPECT_TRUE(dispatch("close_port", json{{"portName", "COM1"}}));
  EXPECT_TRUE(dispatch("close_port", json{{"portName", "busy"}}));
  EXPECT_TRUE(dispatch("close_port", json::array()));
  EXPECT_TRUE(dispatch("close_port", std::nullopt));
  EXPECT_EQ(answers_.now(),
            (std::vector<std::string>{
                "null", "rejected: Port busy is not connected",
                "rejected: invalid args `portName` for command `close_port`: command close_port "
                "missing required key portName",
                "rejected: invalid args `portName` for command `close_port`: command close_port "
                "expected a value for key portName but the IPC call used a bytes payload"}));
}

TEST_F(DispatcherTest, CommandsWithoutArgumentsIgnoreThePayload) {
  // An array, a number, null and raw bytes would each fail an argument read, but this command
  // reads none.
  for (std::optional<json> payload :
       {std::optional<json>(json::array({1})), std::optional<json>(json(3)),
        std::optional<json>(json(nullptr)), std::optional<json>()}) {
    EXPECT_TRUE(dispatch("get_open_ports", payload));
  }
  EXPECT_EQ(answers_.now(), std::vector<std::string>(4, "[]"));
}

TEST_F(DispatcherTest, SynchronousEntriesRunInsideTheCall) {
  EXPECT_TRUE(dispatch("list_ports"));
  EXPECT_EQ(answers_.now().size(), 1u);  // answered before invoke_handler returned
}

TEST_F(DispatcherTest, TaskEntriesRunOnTheRuntimeAndAnswerFromThere) {
  EXPECT_TRUE(dispatch("get_notice"));
  EXPECT_TRUE(dispatch("get_notice"));
  // This wait must come before the lock below: each task takes the same mutex before it answers,
  // so holding it here would block both until the deadline.
  EXPECT_EQ(answers_.wait_for(2), (std::vector<std::string>{"null", "null"}));
  std::lock_guard lock(mutex_);
  ASSERT_EQ(task_threads_.size(), 2u);
  for (auto id : task_threads_) EXPECT_NE(id, std::this_thread::get_id());
}

TEST(ResponderTest, AnswersOnceFromAnyThread) {
  std::atomic<int> delivered{0};
  core::Responder responder([&](Answer) { ++delivered; });
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    // Eight copies race to answer. They share one answered state, so one delivery gets through,
    // and the original reports itself answered although it was never used.
    threads.emplace_back([copy = responder] { copy.answer(std::string("null")); });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(delivered.load(), 1);
  EXPECT_TRUE(responder.answered());
}

TEST(CommandTableTest, RestartAppAsksTheApplicationToRestart) {
  // This is the real table, not the fixture's.
  const CommandTable table = build_command_table();
  const auto* restart = table.find("restart_app");
  ASSERT_NE(restart, nullptr);
  EXPECT_EQ(restart->runs, Runs::Synchronously);
  testing::TestApp app;
  AppState state = AppState::create();
  vault::VaultState vault;
  Call call("restart_app", nullptr, app, state, vault);
  // The entry is called directly, so the exception by which the test application reports a restart
  // request reaches this check.
  EXPECT_THROW(restart->entry(call), testing::RestartRequested);
}

TEST(AnswerTest, WritesCompactJson) {
  EXPECT_EQ(*null_answer(), "null");
  // The library's default object type sorts its keys, so client_count comes before port whatever
  // the order here.
  EXPECT_EQ(*json_answer(json{{"port", 7825}, {"client_count", 0}}),
            R"({"client_count":0,"port":7825})");
  // A success without a value still needs a JSON answer, which is null.
  EXPECT_EQ(*to_answer(Result<>()), "null");
  EXPECT_EQ(to_answer(Result<>(Error{"Port COM1 is not connected"})).error().text,
            "Port COM1 is not connected");
}

}  // namespace
}  // namespace vellox::app
