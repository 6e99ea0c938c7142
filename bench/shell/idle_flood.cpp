// How long the page and a new script wait beside a crowd of local connections
// that never finish their request. For each crowd size the program is started
// afresh under `vellox --serve`, its scripting server moved to a free port,
// and a crowd of that size opened on both servers; then, at the same moment,
// a page's call (POST /ipc/get_ws_status), a page's event socket and a new
// script's handshake are sent, and the time to each answer is written, with
// the program's descriptors and resident memory before and during the crowd.
//
//   idle_flood [--program PATH] [--counts 0,60,100,300,1000] [--limit SECONDS]
//
// Waits are capped at --limit (default 70 s); a wait that reached it is shown
// as "> limit". Measure a release build: the default program is this build's.

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/loopback_peer.hpp"
#include "support/served_program.hpp"

namespace {

namespace fs = std::filesystem;
using vellox::testing::bridge_call;
using vellox::testing::exchange;
using vellox::testing::figures_of;
using vellox::testing::IdleCrowd;
using vellox::testing::ProcessFigures;
using vellox::testing::ServedProgram;
using vellox::testing::unfinished_request;
using vellox::testing::websocket_upgrade;
using Clock = std::chrono::steady_clock;

struct Options {
  fs::path program = VELLOX_BINARY;
  std::vector<std::size_t> counts = {0, 60, 100, 300, 1000};
  std::chrono::seconds limit{70};
};

Options parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view flag = argv[i];
    const std::string value = argv[i + 1];
    if (flag == "--program") {
      options.program = value;
    } else if (flag == "--limit") {
      options.limit = std::chrono::seconds(std::stoi(value));
    } else if (flag == "--counts") {
      options.counts.clear();
      for (std::size_t at = 0; at <= value.size();) {
        const auto comma = std::min(value.find(',', at), value.size());
        options.counts.push_back(std::stoul(value.substr(at, comma - at)));
        at = comma + 1;
      }
    } else {
      std::fprintf(stderr, "unknown option %s\n", argv[i]);
      std::exit(2);
    }
  }
  return options;
}

// A port that was free a moment ago.
uint16_t free_port() {
  vellox::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&addr), &len);
  return ntohs(addr.sin_port);
}

// Seconds from now until `request` to `port` is answered with a head starting
// `expected`, or nothing when that did not happen within `limit`.
std::optional<double> wait_for_answer(uint16_t port, std::string request, std::string_view expected,
                                      std::chrono::seconds limit) {
  const auto start = Clock::now();
  auto answer = exchange(port, request, start + limit);
  if (!answer || answer->rfind(expected, 0) != 0) return std::nullopt;
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string shown(const std::optional<double>& wait, std::chrono::seconds limit) {
  return wait ? fmt::format("{:.3f}", *wait) : fmt::format("> {}", limit.count());
}

void measure(const Options& options, std::size_t count) {
  const fs::path home = fs::temp_directory_path() / fmt::format("vellox-flood-{}", ::getpid());
  fs::create_directories(home);
  ServedProgram served(options.program, {"HOME=" + home.string()});
  if (served.address().empty()) {
    std::fprintf(stderr, "the program did not start\n");
    std::exit(1);
  }
  const uint16_t bridge = served.port();
  const uint16_t scripts = free_port();
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  exchange(
      bridge,
      bridge_call(bridge, served.token(), "set_ws_port", fmt::format(R"({{"port":{}}})", scripts)),
      deadline);
  // The listener binds a moment after the answer.
  while (!wait_for_answer(scripts, websocket_upgrade(scripts, "/"), "HTTP/1.1 101",
                          std::chrono::seconds(1)) &&
         Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  const ProcessFigures before = figures_of(served.pid());
  IdleCrowd page_crowd(bridge, count, unfinished_request(bridge));
  IdleCrowd script_crowd(scripts, count, unfinished_request(scripts));
  const ProcessFigures during = figures_of(served.pid());

  const std::string events_target = "/events?token=" + served.token() + "&window=main";
  auto call = std::async(std::launch::async, wait_for_answer, bridge,
                         bridge_call(bridge, served.token(), "get_ws_status", "{}"), "HTTP/1.1 200",
                         options.limit);
  auto events = std::async(std::launch::async, wait_for_answer, bridge,
                           websocket_upgrade(bridge, events_target), "HTTP/1.1 101", options.limit);
  auto script = std::async(std::launch::async, wait_for_answer, scripts,
                           websocket_upgrade(scripts, "/"), "HTTP/1.1 101", options.limit);
  const auto call_wait = call.get();
  const auto events_wait = events.get();
  const auto script_wait = script.get();
  const ProcessFigures after = figures_of(served.pid());

  std::printf("%6zu  %6zu %6zu  %10s %10s %10s   %5zu %5zu %5zu   %7zu %7zu %7zu\n", count,
              page_crowd.size(), script_crowd.size(), shown(call_wait, options.limit).c_str(),
              shown(events_wait, options.limit).c_str(), shown(script_wait, options.limit).c_str(),
              before.descriptors, during.descriptors, after.descriptors, before.rss_kib,
              during.rss_kib, after.rss_kib);
  std::fflush(stdout);
  fs::remove_all(home);
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse(argc, argv);
  std::printf("program: %s\n", options.program.c_str());
  std::printf(
      "waits in seconds; fds and RSS (KiB) of the program before the crowd, with it, "
      "after the three answers\n");
  std::printf("%6s  %6s %6s  %10s %10s %10s   %5s %5s %5s   %7s %7s %7s\n", "crowd", "page",
              "script", "call", "events", "script", "fds", "fds", "fds", "rss", "rss", "rss");
  for (const std::size_t count : options.counts) measure(options, count);
  return 0;
}
