/*
 * Drives the application's call routing from end to end without real windows. A test hands over a
 * page call with a command name, payload, window label and origin, and compares the answer's text.
 * The application passes events and window requests to a recording host, which turns them into
 * strings for comparison. Everything runs on the test's thread, because the host executes posted
 * tasks at once, so the records are complete when a call returns.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.hpp"
#include "app/command_table.hpp"
#include "app/dispatcher.hpp"
#include "app/facilities.hpp"
#include "shell/application.hpp"
#include "vault/vault_state.hpp"

namespace vellox::shell {
namespace {

using nlohmann::json;

// A front-end that records what the core asks of it.
class RecordingHost : public WindowHost {
 public:
  // Running the task in place makes the effects of a call visible as soon as it returns. A task
  // that delivers to this host locks the mutex itself, so a test must not hold it while calling
  // the application.
  void post(std::function<void()> task) override { task(); }
  void deliver(std::string_view label, std::string_view name,
               const std::string& payload_json) override {
    // An empty label stands for every window, so a broadcast is recorded with nothing before the
    // first bar.
    std::lock_guard lock(mutex);
    events.push_back(fmt::format("{}|{}|{}", label, name, payload_json));
  }
  void deliver_display_data(std::string_view name, const core::DisplayData& data) override {
    std::lock_guard lock(mutex);
    // Records both encodings and the drop details, so that display data cannot be mistaken for an
    // ordinary delivery of the same name.
    events.push_back(fmt::format("|{}|{} or {} (droppable: {} bytes of {} at {})", name,
                                 data.payload_json, data.bytes_json, data.bytes, data.port,
                                 data.ts));
  }
  Result<> create_window(const WindowRequest& request) override {
    std::lock_guard lock(mutex);
    windows.push_back(request.label + " " + request.url + " " + request.title);
    return {};
  }
  Result<> close_window(std::string_view label) override {
    std::lock_guard lock(mutex);
    closed.emplace_back(label);
    return {};
  }
  std::vector<std::string> window_labels() const override { return {"main"}; }

  std::mutex mutex;
  std::vector<std::string> events;   // guarded by mutex
  std::vector<std::string> windows;  // guarded by mutex
  std::vector<std::string> closed;   // guarded by mutex
};

// Builds an application with one own command, list_ports, beside the full facility table, no
// embedded assets and /home/tester as its home directory. The command table, vault and host are
// declared before app_ and so outlive it.
class RoutingTest : public ::testing::Test {
 protected:
  RoutingTest() {
    commands_.add("list_ports", [](app::Call&) { return app::json_answer(json::array()); });
    auto context = generated_context(AssetTable({}));
    EXPECT_TRUE(context);
    app_.emplace(std::move(*context), app::command_door(commands_, app::AppState::create(), vault_),
                 app::build_facility_table(), "/home/tester");
    app_->attach(&host_);
  }
  // Detaches the host while it still exists. The members are destroyed only after this body has
  // run.
  ~RoutingTest() override { app_->attach(nullptr); }

  // The answer of one call: its JSON text, or "rejected: " and the rejection text.
  std::string call(std::string identifier, std::optional<json> payload = json::object(),
                   std::string window = "main", PageOrigin origin = PageOrigin::own()) {
    // Stays in place when a call returns without answering, so a lost answer shows up as a
    // readable mismatch. The responder refers to this local variable, so the answer has to arrive
    // before the function returns.
    std::string answer = "(no answer)";
    core::Responder responder(
        [&](core::Answer a) { answer = a ? *a : "rejected: " + a.error().text; });
    app_->handle_page_call(
        PageCall{std::move(identifier), std::move(payload), window, window, origin, responder});
    return answer;
  }

  app::CommandTable commands_;
  vault::VaultState vault_;
  RecordingHost host_;
  std::optional<Application> app_;
};

TEST_F(RoutingTest, RoutesOwnCommandsAndFacilitiesWithTheirTexts) {
  struct Row {
    const char* identifier;
    const char* window;
    const char* payload;
    const char* answer;
  };
  // The rows show the order of the rules. Own commands answer to any window label but need their
  // exact name, and a trailing space is enough to miss. Facility commands depend on the label:
  // main and pane-17 may ask for the version, other may not. A facility command can be refused as
  // not allowed or as not found, and these have different texts. In join an absolute part discards
  // what came before it, so a, /b, c gives /b/c. A URL starting with two slashes names another
  // host and is refused like a full foreign address.
  for (const Row& row : std::vector<Row>{
           {"list_ports", "main", "{}", "[]"},
           {"list_ports", "somewhere", "{}", "[]"},
           {"List_ports", "main", "{}", "rejected: Command List_ports not found"},
           {"list_ports ", "main", "{}", "rejected: Command list_ports  not found"},
           {"plugin:app|version", "main", "{}", "\"1.0.5\""},
           {"plugin:app|version", "pane-17", "{}", "\"1.0.5\""},
           {"plugin:app|version", "other", "{}",
            "rejected: Command plugin:app|version not allowed by ACL"},
           {"plugin:window|set_title", "main", "{}",
            "rejected: Command plugin:window|set_title not allowed by ACL"},
           {"plugin:menu|new", "main", "{}", "rejected: Command plugin:menu|new not found"},
           {"plugin:path|resolve_directory", "main", R"({"directory":"home"})", "\"/home/tester\""},
           {"plugin:path|join", "pane-1", R"({"paths":["/home/tester","Lumadorix","Vault"]})",
            "\"/home/tester/Lumadorix/Vault\""},
           {"plugin:path|join", "main", R"({"paths":["a","/b","c"]})", "\"/b/c\""},
           {"plugin:path|join", "main", "{}",
            "rejected: invalid args `paths` for command `join`: command join missing required "
            "key paths"},
           {"plugin:event|listen", "main", R"({"event":"serial-data","handler":7})", "7"},
           {"plugin:event|listen", "main", R"({"event":"bad name!"})",
            "rejected: invalid event name"},
           {"plugin:webview|create_webview_window", "main",
            R"({"options":{"label":"pane-1","url":"https://example.com/"}})",
            "rejected: Only the application's own pages can be opened in a window: "
            "https://example.com/"},
           {"plugin:webview|create_webview_window", "main",
            R"({"options":{"label":"pane-1","url":"//example.com/x"}})",
            "rejected: Only the application's own pages can be opened in a window: "
            "//example.com/x"},
           {"plugin:webview|create_webview_window", "main",
            R"({"options":{"label":"bad label","url":"index.html"}})",
            "rejected: Window label must include only alphanumeric characters, `-`, `/`, `:` "
            "and `_`: bad label"},
       }) {
    SCOPED_TRACE(std::string(row.identifier) + " from " + row.window);
    EXPECT_EQ(call(row.identifier, json::parse(row.payload), row.window), row.answer);
  }
}

TEST_F(RoutingTest, ForeignPagesReachNothing) {
  // The label main is one that own pages may use for both commands, so the refusals can come only
  // from the origin.
  const auto foreign = PageOrigin::foreign("https://example.com/");
  EXPECT_EQ(call("list_ports", json::object(), "main", foreign),
            "rejected: Command list_ports not allowed by ACL");
  EXPECT_EQ(call("plugin:app|version", json::object(), "main", foreign),
            "rejected: Command plugin:app|version not allowed by ACL");
}

TEST_F(RoutingTest, OpensOwnPagesInNewWindows) {
  // The root path becomes index.html, while the query and the escaped fragment pass through
  // unchanged; %2F must not be decoded on the way. The host does not record the size, so width and
  // height are accepted here but not compared.
  EXPECT_EQ(call("plugin:webview|create_webview_window",
                 json{{"options",
                       {{"label", "pane-1765"},
                        {"url", "/?token=t#pane/%2Fdev%2Fpts%2F3"},
                        {"title", "pts/3 — Vellox"},
                        {"width", 800},
                        {"height", 620}}}}),
            "null");
  // Locked only after the call has returned: create_window takes the same mutex on this thread,
  // and a std::mutex cannot be locked twice by one thread.
  std::lock_guard lock(host_.mutex);
  EXPECT_EQ(host_.windows,
            std::vector<std::string>{
                "pane-1765 index.html?token=t#pane/%2Fdev%2Fpts%2F3 pts/3 — Vellox"});
}

TEST_F(RoutingTest, EventsReachEveryWindowOrOne) {
  EXPECT_EQ(call("plugin:event|emit", json{{"event", "ping"}, {"payload", {{"n", 1}}}}), "null");
  // Without a payload the window receives null.
  EXPECT_EQ(call("plugin:event|emit_to", json{{"target", "pane-2"}, {"event", "ping"}}), "null");
  // Here the payload is JSON text already and reaches the host as it stands.
  app_->emit("serial-error", R"({"error":"x","port":"COM1"})");
  std::lock_guard lock(host_.mutex);
  EXPECT_EQ(host_.events,
            (std::vector<std::string>{"|ping|{\"n\":1}", "pane-2|ping|null",
                                      "|serial-error|{\"error\":\"x\",\"port\":\"COM1\"}"}));
}

// Only what the emitter marks as display data may be dropped by a window that
// falls behind, whatever the event is called.
TEST_F(RoutingTest, OnlyDisplayDataMayBeDropped) {
  app_->emit_display_data(
      "serial-data", core::DisplayData{R"({"port":"COM1"})", R"({"base64":"QQ=="})", "COM1", 1, 7});
  // Shares its name with the display data above, yet must arrive through the ordinary delivery.
  // The same holds for the page's own emit below.
  app_->emit("serial-data", R"({"port":"COM2"})");
  EXPECT_EQ(call("plugin:event|emit", json{{"event", "serial-data"}, {"payload", 1}}), "null");
  std::lock_guard lock(host_.mutex);
  EXPECT_EQ(host_.events,
            (std::vector<std::string>{"|serial-data|{\"port\":\"COM1\"} or {\"base64\":\"QQ==\"} "
                                      "(droppable: 1 bytes of COM1 at 7)",
                                      "|serial-data|{\"port\":\"COM2\"}", "|serial-data|1"}));
}

TEST_F(RoutingTest, ClosesTheCallingWindowAfterAnswering) {
  // The payload is empty, so the label to close can come only from the window that made the call.
  EXPECT_EQ(call("plugin:window|close", json::object(), "pane-9"), "null");
  std::lock_guard lock(host_.mutex);
  EXPECT_EQ(host_.closed, std::vector<std::string>{"pane-9"});
}

}  // namespace
}  // namespace vellox::shell
