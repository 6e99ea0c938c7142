/*
 * Runs the serial commands as a page would, by name and with JSON arguments, against a
 * pseudo-terminal in place of a device. The fixture fills a command table and puts a fake port
 * lister in place; its call helper looks a name up, wraps the arguments with the shared app, port
 * and vault state, and returns the command's JSON text or error. The tests follow one port from
 * opening to close, check the events the windows hear on the way, and check that a bad argument is
 * refused.
 */
#include "app/serial_commands.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

#include "app/command_table.hpp"
#include "session_fixture.hpp"
#include "vault/vault_state.hpp"

namespace vellox::serial {
namespace {

using testing::FakeLister;
using testing::SessionTest;

class SerialCommandTableTest : public SessionTest {
 protected:
  SerialCommandTableTest() {
    app::register_serial_commands(table_);
    // The lister is replaced outside this object, so the destructor has to take it back or later
    // tests would list these fake ports.
    replace_port_lister(lister_);
  }
  ~SerialCommandTableTest() override { replace_port_lister(nullptr); }

  // An unknown name becomes an error answer, so a misspelt command fails the test's comparison
  // instead of crashing it.
  core::Answer call(std::string_view name, const nlohmann::json& args) {
    const auto* command = table_.find(name);
    if (command == nullptr) return Error{"no such command"};
    app::Call call(name, &args, app_, state_, vault_);
    return command->entry(call);
  }

  app::CommandTable table_;
  vault::VaultState vault_;
  // Shared with the code that lists ports, so a test can change the listing after the table is set
  // up.
  std::shared_ptr<FakeLister> lister_ = std::make_shared<FakeLister>();
};

// The calls build on each other: the port has to be opened before the sends, and the last close
// finds it already gone. A command with nothing to tell answers the JSON text "null".
TEST_F(SerialCommandTableTest, RunsThePortCommandsWithTheirArgumentKeys) {
  auto& pty = make_pty();
  lister_->set({ListedPort{pty.path(), UnknownPort{}}});
  const nlohmann::json port{{"portName", pty.path()}};

  EXPECT_EQ(call("list_ports", nlohmann::json::object()).value(),
            nlohmann::json::array({{{"name", pty.path()}, {"port_type", "Unknown"}}}).dump());
  EXPECT_EQ(call("get_open_ports", nlohmann::json::object()).value(), "[]");
  EXPECT_EQ(call("open_port", {{"portName", pty.path()},
                               {"baudRate", 57600u},
                               {"dataBits", 8u},
                               {"parity", "none"},
                               {"stopBits", 1u},
                               {"flowControl", "none"}})
                .value(),
            "null");
  EXPECT_EQ(call("get_open_ports", nlohmann::json::object()).value(),
            nlohmann::json::array({pty.path()}).dump());
  EXPECT_EQ(call("set_baud_rate", {{"portName", pty.path()}, {"baudRate", 9600u}}).value(), "null");
  EXPECT_EQ(call("send_data", {{"portName", pty.path()}, {"data", "hi"}}).value(), "null");
  EXPECT_EQ(call("send_bytes", {{"portName", pty.path()}, {"bytes", {0u, 255u}}}).value(), "null");
  // Both sends arrive in call order: two characters of text, then the raw bytes 0 and 255.
  EXPECT_EQ(pty.read(4), (std::vector<uint8_t>{'h', 'i', 0x00, 0xFF}));
  EXPECT_EQ(call("send_break", port).value(), "null");
  // The fixture's vault is never given a folder, so recording cannot start. Stopping still
  // succeeds, as it does when nothing is being recorded.
  EXPECT_EQ(call("start_logging", {{"portName", pty.path()}, {"relFolderPath", "a"}}).error().text,
            "Vault not initialized");
  EXPECT_EQ(call("stop_logging", port).value(), "null");
  EXPECT_EQ(call("reset_port", port).value(), "null");
  EXPECT_EQ(call("close_port", port).value(), "null");
  EXPECT_EQ(call("close_port", port).error().text, "Port " + pty.path() + " is not open");
}

// Every window hears a port opened before any of its data, with what it needs
// for a tab, and hears the opening end when any window closes it.
TEST_F(SerialCommandTableTest, AnnouncesAnOpeningBeforeItsDataAndItsEndAtTheClose) {
  auto& pty = make_pty();
  lister_->set({ListedPort{pty.path(), UnknownPort{}}});
  // The bytes wait before the port is opened, so the reader has data to tell at once. That makes
  // the order of the two events hardest to keep.
  pty.write(std::string("waiting in the device"));
  ASSERT_EQ(call("open_port", {{"portName", pty.path()},
                               {"baudRate", 9600u},
                               {"dataBits", 8u},
                               {"parity", "none"},
                               {"stopBits", 1u},
                               {"flowControl", "none"}})
                .value(),
            "null");
  ASSERT_EQ(app_.wait_for("serial-data", 1).size(), 1u);
  // Both searches run over this one list, so the positions they find can be compared.
  const auto all = app_.events();
  const auto first = [&](const char* name) {
    return std::find_if(all.begin(), all.end(), [&](const auto& e) { return e.first == name; });
  };
  ASSERT_NE(first("session-opened"), all.end());
  EXPECT_LT(first("session-opened"), first("serial-data"));
  auto opened = nlohmann::json::parse(first("session-opened")->second);
  const auto opening_id = opened.at("openingId").get<uint64_t>();
  EXPECT_GT(opened.at("openedAt").get<uint64_t>(), 0u);
  // The id and the time differ from run to run. They are checked by themselves and taken out, so
  // the rest can be compared as a whole, which also catches unexpected keys.
  opened.erase("openingId");
  opened.erase("openedAt");
  EXPECT_EQ(opened, (nlohmann::json{{"portName", pty.path()},
                                    {"baudRate", 9600},
                                    {"dataBits", 8},
                                    {"parity", "none"},
                                    {"stopBits", 1},
                                    {"flowControl", "none"},
                                    {"relFolderPath", nullptr},
                                    {"lastRelFolderPath", nullptr},
                                    {"status", "connected"}}));
  EXPECT_EQ(
      nlohmann::json::parse(call("get_open_sessions", nlohmann::json::object()).value())[0].at(
          "openingId"),
      opening_id)
      << "a page that starts later knows the same opening";

  const nlohmann::json port{{"portName", pty.path()}};
  // The reset closes and reopens the device, yet to the windows it stays the same opening, so
  // neither event may be sent for it.
  const auto reset = call("reset_port", port);
  ASSERT_TRUE(reset) << reset.error().text;
  EXPECT_EQ(app_.count("session-opened"), 1u) << "a reset goes on with the opening";
  EXPECT_EQ(app_.count("session-closed"), 0u);
  ASSERT_TRUE(call("close_port", port));
  // The same opening id as in the first event lets a window match the end to the opening it knows.
  const nlohmann::json closed{
      {"openingId", opening_id}, {"port", pty.path()}, {"reason", "closed"}};
  EXPECT_EQ(app_.payloads("session-closed"), std::vector<std::string>{closed.dump()});
  ASSERT_FALSE(call("close_port", port));
  EXPECT_EQ(app_.count("session-closed"), 1u) << "a refused close ends nothing";
}

TEST_F(SerialCommandTableTest, RejectsABadArgumentBeforeTheBodyRuns) {
  // 256 is one more than a byte holds. Port P is not open either, so a body that ran would answer
  // about the port, and the text would not name the argument "bytes".
  auto answer = call("send_bytes", {{"portName", "P"}, {"bytes", {1u, 256u}}});
  ASSERT_FALSE(answer);
  EXPECT_NE(answer.error().text.find("bytes"), std::string::npos) << answer.error().text;
}

}  // namespace
}  // namespace vellox::serial
