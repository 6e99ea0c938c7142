// The bridge of the real program beside a crowd of local connections that
// open and never finish their request header, or that ask for assets and
// never read the answers: the page's calls and event sockets are served long
// before the crowd's time-outs could have freed a place; a call being answered
// and an open event socket are never closed for the crowd, and the program
// holds a bounded number of it.

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/eventually.hpp"
#include "support/loopback_peer.hpp"
#include "support/served_program.hpp"

namespace vellox::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The bridge's own bound on the connections it holds at once.
constexpr std::size_t kHeldConnections = 64;

bool starts_with(const std::optional<std::string>& answer, std::string_view head) {
  return answer && answer->starts_with(head);
}

// Sends a masked ping and reads frames until its pong; false when the socket
// ended or no pong came by `deadline`. Event frames may come first.
bool pings(int fd, Clock::time_point deadline) {
  const std::array<char, 6> ping = {'\x89', '\x80', 1, 2, 3, 4};
  if (!send_all(fd, std::string_view(ping.data(), ping.size()))) return false;
  std::string got;
  for (;;) {
    // One whole frame at the front of `got`: its kind and length.
    while (got.size() >= 2) {
      std::size_t length = static_cast<unsigned char>(got[1]) & 0x7F;
      std::size_t head = 2;
      if (length >= 126) {
        head += length == 126 ? 2 : 8;
        if (got.size() < head) break;
        length = 0;
        for (std::size_t i = 2; i < head; ++i)
          length = length << 8 | static_cast<unsigned char>(got[i]);
      }
      if (got.size() < head + length) break;
      if ((static_cast<unsigned char>(got[0]) & 0x0F) == 0x0A) return true;
      got.erase(0, head + length);
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left <= 0ms) return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    got.append(buffer, static_cast<std::size_t>(n));
  }
}

// A connection to 127.0.0.1:`port` that takes little of an answer it does
// not read: its receive buffer is small, and it asks for small segments, which
// keeps the other side's send buffer small too. Empty when it fails.
UniqueFd connect_taking_little(uint16_t port) {
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const int buffer = 4096;
  const int segment = 1024;
  if (!fd || ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer) != 0 ||
      ::setsockopt(fd.get(), IPPROTO_TCP, TCP_MAXSEG, &segment, sizeof segment) != 0) {
    return {};
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return {};
  return fd;
}

// Whether the start of an answer waits on `peer`, unread.
bool answer_waits(const UniqueFd& peer) {
  char first = 0;
  return ::recv(peer.get(), &first, 1, MSG_PEEK | MSG_DONTWAIT) == 1;
}

TEST(BridgeCrowdTest, ThePageIsServedBesideACrowdOfUnfinishedRequests) {
  const fs::path home = fs::temp_directory_path() / ("vellox-crowd-" + std::to_string(::getpid()));
  fs::create_directories(home);
  ServedProgram served(VELLOX_BINARY, {"HOME=" + home.string()});
  ASSERT_FALSE(served.address().empty()) << "the program did not start";
  const uint16_t port = served.port();
  const std::string token = served.token();
  const std::string events = "/events?token=" + token + "&window=main";

  // A call whose header is in but whose body is still on its way, and an open event socket.
  UniqueFd answering = connect_loopback(port);
  const std::string call = bridge_call(port, token, "get_ws_status", "{}");
  ASSERT_TRUE(send_all(answering.get(), std::string_view(call).substr(0, call.size() - 1)));
  UniqueFd listening = connect_loopback(port);
  ASSERT_TRUE(send_all(listening.get(), websocket_upgrade(port, events)));
  ASSERT_TRUE(starts_with(read_answer(listening.get(), Clock::now() + 30s), "HTTP/1.1 101"));

  for (const std::size_t size : {300u, 1000u}) {
    SCOPED_TRACE(size);
    const std::size_t before = figures_of(served.pid()).descriptors;
    IdleCrowd crowd(port, size, unfinished_request(port));
    ASSERT_EQ(crowd.size(), size);

    // A third of the crowd's idle time-out.
    const auto deadline = Clock::now() + 5s;
    const auto answer = exchange(port, bridge_call(port, token, "get_ws_status", "{}"), deadline);
    EXPECT_TRUE(starts_with(answer, "HTTP/1.1 200")) << "the call waited behind the crowd";
    const auto upgrade = exchange(port, websocket_upgrade(port, events), deadline);
    EXPECT_TRUE(starts_with(upgrade, "HTTP/1.1 101")) << "the event socket waited behind the crowd";

    EXPECT_TRUE(eventually([&] {
      return figures_of(served.pid()).descriptors <= before + kHeldConnections + 4;
    })) << figures_of(served.pid()).descriptors - before
        << " more descriptors for " << size << " unfinished requests";
  }

  ASSERT_TRUE(send_all(answering.get(), "}"));
  EXPECT_TRUE(starts_with(read_answer(answering.get(), Clock::now() + 30s), "HTTP/1.1 200"))
      << "the call being answered was closed";
  EXPECT_TRUE(pings(listening.get(), Clock::now() + 30s)) << "the event socket was closed";
  fs::remove_all(home);
}

TEST(BridgeCrowdTest, ThePageIsServedBesideACrowdThatNeverReadsItsAnswers) {
  const fs::path home = fs::temp_directory_path() / ("vellox-unread-" + std::to_string(::getpid()));
  fs::create_directories(home);
  ServedProgram served(VELLOX_BINARY, {"HOME=" + home.string()});
  ASSERT_FALSE(served.address().empty()) << "the program did not start";
  const uint16_t port = served.port();
  const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";

  // The page's script, the largest of the assets, as the start page names it: one answer is
  // more than both sides of such a connection take without being read.
  const auto start_page = exchange(port, "GET / HTTP/1.1\r\n" + host + "\r\n", Clock::now() + 30s);
  ASSERT_TRUE(starts_with(start_page, "HTTP/1.1 200"));
  const auto src = start_page->find("src=\"/assets/");
  ASSERT_NE(src, std::string::npos) << "the start page names no script";
  const auto at = src + 5;
  const std::string script = start_page->substr(at, start_page->find('"', at) - at);
  std::string requests;
  for (int i = 0; i < 8; ++i) requests += "GET " + script + " HTTP/1.1\r\n" + host + "\r\n";
  auto join_crowd = [&](std::vector<UniqueFd>& crowd, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      UniqueFd peer = connect_taking_little(port);
      ASSERT_TRUE(peer);
      ASSERT_TRUE(send_all(peer.get(), requests));
      crowd.push_back(std::move(peer));
    }
  };

  // As many as the bridge holds, each asking for the script eight times and reading nothing,
  // until every one has the start of an answer waiting: each place is taken by an unread answer.
  std::vector<UniqueFd> crowd;
  join_crowd(crowd, kHeldConnections);
  ASSERT_TRUE(
      eventually([&] { return std::all_of(crowd.begin(), crowd.end(), answer_waits); }, 60s))
      << "the crowd's answers did not begin";
  // More of the same, ahead of the page.
  join_crowd(crowd, 4);

  // The page's calls in a row, each within half the time an unread answer is given.
  for (int i = 0; i < 100; ++i) {
    const auto answer =
        exchange(port, bridge_call(port, served.token(), "get_ws_status", "{}"), Clock::now() + 5s);
    ASSERT_TRUE(starts_with(answer, "HTTP/1.1 200"))
        << "call " << i << " waited behind the unread answers";
  }
  fs::remove_all(home);
}

}  // namespace
}  // namespace vellox::testing
