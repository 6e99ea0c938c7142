// The server with real serial sessions on pseudo-terminals: data read from a
// device reaches subscribed clients, and clients' sends reach the device.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "serial/open_session.hpp"
#include "serial/port_commands.hpp"
#include "server_fixture.hpp"
#include "support/pty_pair.hpp"

namespace vellox::ws_server::testing {
namespace {

// Adds an open serial session to the running server, so a test can act as the client on one side
// and as the device on the other.
class WsPtyTest : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    serial::OpenRequest request;
    request.device_path = pty_.path();
    request.settings.baud_rate = 115200;
    request.session_key = pty_.path();
    auto opened = serial::open_session(std::move(request), app_, state_);
    ASSERT_TRUE(opened) << opened.error().text;
  }

  void TearDown() override {
    // The reader thread borrows the application handle: let it end first.
    (void)serial::close_port(state_, pty_.path());
    // A pseudo-terminal reports its device side closed only when no handle to it is left, so the
    // pair gives up its own first.
    pty_.release_slave();
    EXPECT_TRUE(pty_.device_released());
    ServerFixture::TearDown();
  }

  std::string subscribe_request() const {
    return nlohmann::json{{"type", "subscribe"}, {"port", pty_.path()}}.dump();
  }

  vellox::testing::PtyPair pty_;
};

// Uppercase pairs parted by spaces, as in the messages' hex field. The bytes are read as unsigned:
// 0xFF gives digits 15 and 15, while a negative char would index outside the table.
std::string hex_of(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char b : bytes) {
    if (!hex.empty()) hex += ' ';
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return hex;
}

TEST_F(WsPtyTest, ListPortsNamesTheOpenSession) {
  auto& client = connect();
  ASSERT_TRUE(client.send_text(R"({"type":"list_ports"})"));
  EXPECT_EQ(client.next_text(),
            R"({"type":"ports","ports":[)" + nlohmann::json(pty_.path()).dump() + "]}");
}

TEST_F(WsPtyTest, DeviceDataArrivesInBatchesInOrder) {
  auto& client = connect();
  ASSERT_TRUE(client.send_text(subscribe_request()));
  // Subscribing gets no reply; the round trip makes sure it is in force before the first line is
  // sent.
  sync(client);

  std::string sent;
  for (int i = 0; i < 200; ++i) {
    std::string piece = "line " + std::to_string(i) + " \x01\xff\r\n";
    pty_.write(piece);
    sent += piece;
    if (i % 10 == 9) std::this_thread::sleep_for(std::chrono::milliseconds(7));
  }

  // Hex is compared because 0xFF is not valid UTF-8 and so has no exact form in the data text.
  // With n bytes making 3n - 1 hex characters, the lengths meet exactly when every byte has come.
  std::string hex;
  uint64_t last_ts = 0;
  int batches = 0;
  while (hex.size() < hex_of(sent).size()) {
    auto text = client.next_text();
    ASSERT_TRUE(text) << "got " << hex.size() << " of " << hex_of(sent).size() << " hex chars";
    auto msg = nlohmann::json::parse(*text);
    ASSERT_EQ(msg["type"], "data");
    ASSERT_EQ(msg["port"], pty_.path());
    EXPECT_GE(msg["ts"].get<uint64_t>(), last_ts);
    last_ts = msg["ts"].get<uint64_t>();
    // Each batch's hex starts without a space, so the one between batches is put back here.
    if (!hex.empty()) hex += ' ';
    hex += msg["hex"].get<std::string>();
    ++batches;
  }
  EXPECT_EQ(hex, hex_of(sent));
  EXPECT_LT(batches, 200);  // many reads per batch, not one frame per write
  EXPECT_EQ(client.next_text(150ms), std::nullopt);
}

TEST_F(WsPtyTest, SendsReachTheDeviceUnchanged) {
  auto& client = connect();
  const std::string port = nlohmann::json(pty_.path()).dump();
  ASSERT_TRUE(client.send_text(R"({"type":"send","port":)" + port + R"(,"data":"AT\r\n"})"));
  EXPECT_EQ(pty_.read_text(4), "AT\r\n");
  ASSERT_TRUE(client.send_text(R"(["send_bytes",)" + port + R"(,[0,255,13,10]])"));
  // The length is given because the first byte is zero and would otherwise end the string.
  EXPECT_EQ(pty_.read_text(4), std::string("\x00\xff\r\n", 4));
  ASSERT_TRUE(client.send_text(R"(["send",)" + port + R"(,"é"])"));
  EXPECT_EQ(pty_.read_text(2), "\xC3\xA9");
  // Empty data writes nothing and is not answered.
  ASSERT_TRUE(client.send_text(R"(["send",)" + port + R"(,""])"));
  // An answer to the empty send would arrive here in place of the ports list and fail the check.
  sync(client);
  EXPECT_EQ(pty_.read_text(1, 100ms), "");
}

}  // namespace
}  // namespace vellox::ws_server::testing
