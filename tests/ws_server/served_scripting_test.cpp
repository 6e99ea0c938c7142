// The scripting server of the real program (`vellox --serve`) beside the page,
// with a pseudo-terminal as its port: scripts that write to a device that
// takes its bytes slowly hold up neither the page's calls nor a new event
// socket; open clients are capped, and a recording keeps every byte while a
// crowd of scripts connects.

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/eventually.hpp"
#include "support/loopback_peer.hpp"
#include "support/pty_pair.hpp"
#include "support/served_program.hpp"
#include "ws_server/client_seats.hpp"
#include "ws_test_client.hpp"

namespace vellox::ws_server::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using vellox::testing::bridge_call;
using vellox::testing::connect_loopback;
using vellox::testing::eventually;
using vellox::testing::exchange;
using vellox::testing::PtyPair;
using vellox::testing::read_answer;
using vellox::testing::send_all;
using vellox::testing::ServedProgram;
using vellox::testing::websocket_upgrade;
using Clock = std::chrono::steady_clock;

bool starts_with(const std::optional<std::string>& answer, std::string_view head) {
  return answer && answer->starts_with(head);
}

// The other side of a pseudo-terminal read a little at a time, as a slow
// device takes its bytes: a large write to it goes on for a long while without
// ever stalling long enough to time out.
class SlowDevice {
 public:
  explicit SlowDevice(int master)
      : reader_([this, master](const std::stop_token& stop) {
          std::array<char, 4096> taken{};
          while (!stop.stop_requested()) {
            pollfd ready{master, POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0) continue;
            const ssize_t n = ::read(master, taken.data(), taken.size());
            if (n > 0) taken_ += static_cast<std::size_t>(n);
            std::this_thread::sleep_for(100ms);  // the device's pace
          }
        }) {}

  // The bytes the device has taken so far.
  [[nodiscard]] std::size_t taken() const { return taken_; }

 private:
  std::atomic<std::size_t> taken_{0};
  std::jthread reader_;
};

// The program serving a pseudo-terminal as its one extra port, with a vault
// whose folder "rec" is there to record into, and its scripting server on a
// free port.
class ServedScriptingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(vault_ / "rec");
    served_ = std::make_unique<ServedProgram>(
        VELLOX_BINARY,
        std::vector<std::string>{"HOME=" + home_.string(), "VELLOX_EXTRA_PORTS=" + pty_.path()});
    ASSERT_FALSE(served_->address().empty()) << "the program did not start";
    ASSERT_TRUE(call_succeeds("init_vault", json{{"vaultPath", vault_.string()}}));
    ws_port_ = free_port();
    ASSERT_TRUE(call_succeeds("set_ws_port", json{{"port", ws_port_}}));
    ASSERT_TRUE(eventually([&] { return tcp_connects("127.0.0.1", ws_port_); }, 10s));
  }

  void TearDown() override {
    served_.reset();
    fs::remove_all(home_);
  }

  uint16_t bridge_port() const { return served_->port(); }

  std::optional<std::string> call(std::string_view command, const json& args,
                                  Clock::time_point deadline) const {
    return exchange(bridge_port(),
                    bridge_call(bridge_port(), served_->token(), command, args.dump()), deadline);
  }
  bool call_succeeds(std::string_view command, const json& args) const {
    return starts_with(call(command, args, Clock::now() + 30s), "HTTP/1.1 200");
  }

  // Opens the pseudo-terminal's port, recording into "rec" when `recording`.
  bool open_port(bool recording) const {
    json args = {{"portName", pty_.path()}, {"baudRate", 115200}, {"dataBits", 8},
                 {"parity", "none"},        {"stopBits", 1},      {"flowControl", "none"}};
    if (recording) args["relFolderPath"] = "rec";
    return call_succeeds("open_port", args);
  }

  // The received text the recording holds, in order.
  std::string recorded() const {
    std::ifstream log(vault_ / "rec" / "log.jsonl");
    std::string text;
    for (std::string line; std::getline(log, line);) {
      const json entry = json::parse(line, nullptr, false);
      if (entry.is_object() && entry.value("dir", "") == "rx") text += entry.value("data", "");
    }
    return text;
  }

  // Lines the device sends, `count` of them.
  static std::string device_lines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "sample " + std::to_string(i) + " 0123456789\r\n";
    return text;
  }

  // Lowers the program's limit on open descriptors to `limit`.
  void limit_descriptors(std::size_t limit) const {
    const rlimit lowered{limit, limit};
    ASSERT_EQ(::prlimit(served_->pid(), RLIMIT_NOFILE, &lowered, nullptr), 0);
  }

  const fs::path home_ =
      fs::temp_directory_path() / ("vellox-served-scripting-" + std::to_string(::getpid()));
  const fs::path vault_ = home_ / "vault";
  PtyPair pty_;
  std::unique_ptr<ServedProgram> served_;
  uint16_t ws_port_ = 0;
};

TEST_F(ServedScriptingTest, ScriptsWritingToASlowDeviceLeaveThePageServed) {
  ASSERT_TRUE(open_port(false));
  const SlowDevice device(pty_.master());
  auto send = [&](std::size_t size) {
    return json{{"type", "send"}, {"port", pty_.path()}, {"data", std::string(size, 'x')}}.dump();
  };
  // A send the device takes most of a minute for...
  constexpr std::size_t kLongSend = 2 * 1024 * 1024;
  auto first = WsTestClient::connect(ws_port_);
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(first->send_text(send(kLongSend)));
  ASSERT_TRUE(eventually([&] { return device.taken() > 0; }, 30s)) << "the write did not begin";
  // ...and more scripts than the shared runtime has threads, whose sends wait behind it.
  std::vector<std::unique_ptr<WsTestClient>> scripts;
  for (int i = 0; i < 9; ++i) {
    auto script = WsTestClient::connect(ws_port_);
    ASSERT_NE(script, nullptr) << "script " << i << " waited behind the others' writes";
    ASSERT_TRUE(script->send_text(send(1)));
    scripts.push_back(std::move(script));
  }

  // The page, its event socket and a new script are each served while the long send goes on.
  const auto deadline = Clock::now() + 60s;
  EXPECT_TRUE(starts_with(call("get_ws_status", json::object(), deadline), "HTTP/1.1 200"));
  const std::string events = "/events?token=" + served_->token() + "&window=main";
  EXPECT_TRUE(starts_with(
      exchange(bridge_port(), websocket_upgrade(bridge_port(), events), deadline), "HTTP/1.1 101"));
  auto newcomer = WsTestClient::connect(ws_port_);
  ASSERT_NE(newcomer, nullptr) << "a new script waited behind the others' writes";
  EXPECT_EQ(newcomer->next_text(60s), R"({"type":"welcome","version":"0.1.0"})");
  ASSERT_TRUE(newcomer->send_text(R"(["list_ports"])"));
  EXPECT_TRUE(starts_with(newcomer->next_text(60s), R"({"type":"ports")"));
  EXPECT_LT(device.taken(), kLongSend) << "the page was served only once the long send had ended";
}

TEST_F(ServedScriptingTest, OpenClientsAreCappedAndARecordingKeepsEveryByteBesideACrowd) {
  // The limit a desktop session commonly gives a program.
  limit_descriptors(1024);
  ASSERT_TRUE(open_port(true));

  // More than the program has descriptors for, but for the seats; this process holds them all.
  constexpr std::size_t kCrowd = 1100;
  rlimit own{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &own), 0);
  if (own.rlim_max < kCrowd + 256) GTEST_SKIP() << "this process may not open enough descriptors";
  own.rlim_cur = std::max<rlim_t>(own.rlim_cur, kCrowd + 256);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &own), 0);
  std::size_t welcomed = 0;
  std::size_t refused = 0;
  std::vector<UniqueFd> crowd;
  const auto deadline = Clock::now() + 60s;
  for (std::size_t i = 0; i < kCrowd; ++i) {
    UniqueFd peer = connect_loopback(ws_port_);
    ASSERT_TRUE(peer);
    ASSERT_TRUE(send_all(peer.get(), websocket_upgrade(ws_port_, "/")));
    const auto answer = read_answer(peer.get(), deadline);
    if (starts_with(answer, "HTTP/1.1 101")) ++welcomed;
    if (starts_with(answer, "HTTP/1.1 503")) ++refused;
    crowd.push_back(std::move(peer));
  }
  EXPECT_EQ(welcomed, kMaxClients);
  EXPECT_EQ(refused, kCrowd - kMaxClients);

  const std::string sent = device_lines(2000);
  pty_.write(sent);
  EXPECT_TRUE(eventually([&] { return recorded().size() >= sent.size(); }, 20s));
  EXPECT_EQ(recorded(), sent);
  EXPECT_TRUE(call_succeeds("get_ws_status", json::object())) << "the page's calls time out";
}

}  // namespace
}  // namespace vellox::ws_server::testing
