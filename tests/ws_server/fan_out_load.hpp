#pragma once
// A fan-out load on a running server: several pseudo-terminals open as real
// sessions, fed at a fixed rate, and many real WebSocket clients that each
// subscribe to every port and check every byte they receive against what was
// fed. Reports each client's completeness and the process's resident memory
// above what it held just before the feed began. Shared by the load test and
// the fan-out benchmark.

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/app_handle.hpp"
#include "serial/open_session.hpp"
#include "serial/port_commands.hpp"
#include "support/pty_pair.hpp"
#include "ws_server/server_state.hpp"
#include "ws_test_client.hpp"

namespace vellox::ws_server::testing {

struct FanOutLoad {
  std::size_t ports = 4;
  std::size_t clients = 16;
  std::size_t bytes_per_second = 1'000'000;  // per port
  std::chrono::milliseconds feed_time{3000};
};

struct FanOutResult {
  std::size_t bytes_per_port = 0;
  // Per client: the bytes received in order from the start of each port's
  // feed, summed over the ports; a client is complete when it got them all.
  std::vector<std::size_t> delivered;
  std::vector<uint64_t> delays_ms;  // per batch: from the reader's stamp to the client's receipt
  bool any_corrupt = false;         // a data message that did not read or named an unknown port
  int64_t rss_idle = 0;             // bytes, just before the feed
  int64_t rss_peak = 0;             // bytes, the highest seen until every client was done

  [[nodiscard]] std::size_t complete_clients(std::size_t ports) const {
    return static_cast<std::size_t>(
        std::count(delivered.begin(), delivered.end(), bytes_per_port * ports));
  }
  [[nodiscard]] int64_t rss_above_idle() const { return rss_peak - rss_idle; }
};

// The process's resident set in bytes.
inline int64_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  int64_t pages_total = 0, pages_resident = 0;
  statm >> pages_total >> pages_resident;
  return pages_resident * ::sysconf(_SC_PAGESIZE);
}

// Printable text without a quotation mark or backslash, so a batch's `data`
// stands in its JSON text as it is; it differs per port.
inline std::string fan_out_feed(std::size_t size, std::size_t port_index) {
  static constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string text(size, ' ');
  for (std::size_t i = 0; i < size; ++i) {
    text[i] = kAlphabet[(i * 7 + port_index * 13 + i / kAlphabet.size()) % kAlphabet.size()];
  }
  return text;
}

namespace fan_out_detail {

inline uint64_t now_unix_ms() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count());
}

// The text between `"key":"` and the next quotation mark at or after `from`.
inline std::optional<std::string_view> field(std::string_view msg, std::string_view key,
                                             std::size_t& from) {
  const std::string marker = "\"" + std::string(key) + "\":\"";
  const auto at = msg.find(marker, from);
  if (at == std::string_view::npos) return std::nullopt;
  const auto begin = at + marker.size();
  const auto end = msg.find('"', begin);
  if (end == std::string_view::npos) return std::nullopt;
  from = end;
  return msg.substr(begin, end - begin);
}

struct ClientCheck {
  std::vector<std::size_t> offsets;  // per port: bytes matched in order so far
  std::vector<bool> broken;          // per port: a batch did not continue the feed
  std::vector<uint64_t> delays_ms;
  bool corrupt = false;
};

// Reads until every port's feed has arrived or nothing came for `quiet`.
inline void check_client(WsTestClient& client, const std::vector<std::string>& paths,
                         const std::vector<std::string>& feeds, ClientCheck& out,
                         std::chrono::milliseconds quiet) {
  out.offsets.assign(paths.size(), 0);
  out.broken.assign(paths.size(), false);
  const auto all_done = [&] {
    for (std::size_t p = 0; p < paths.size(); ++p)
      if (!out.broken[p] && out.offsets[p] < feeds[p].size()) return false;
    return true;
  };
  while (!all_done()) {
    auto text = client.next_text(quiet);
    if (!text) return;
    const uint64_t received = now_unix_ms();
    std::size_t from = 0;
    if (text->find(R"("type":"data")") == std::string::npos) continue;
    auto port = field(*text, "port", from);
    auto data = port ? field(*text, "data", from) : std::nullopt;
    const auto index = port ? std::find(paths.begin(), paths.end(), *port) - paths.begin() : 0;
    if (!data || static_cast<std::size_t>(index) >= paths.size()) {
      out.corrupt = true;
      continue;
    }
    const auto p = static_cast<std::size_t>(index);
    if (const auto ts = text->rfind(R"("ts":)"); ts != std::string::npos) {
      const uint64_t stamp = std::strtoull(text->c_str() + ts + 5, nullptr, 10);
      out.delays_ms.push_back(received > stamp ? received - stamp : 0);
    }
    // A gap or a wrong byte ends this port's count; later batches cannot extend it.
    if (out.broken[p]) continue;
    if (feeds[p].compare(out.offsets[p], data->size(), *data) == 0) {
      out.offsets[p] += data->size();
    } else {
      out.broken[p] = true;
    }
  }
}

}  // namespace fan_out_detail

// Runs `load` against the server listening on `ws_port` of `state`, whose
// sessions run on `app`. Returns none when a port cannot be opened or a
// client cannot connect.
inline std::optional<FanOutResult> run_fan_out_load(core::AppHandle& app, ServerState& state,
                                                    uint16_t ws_port, const FanOutLoad& load) {
  using namespace std::chrono_literals;
  std::vector<std::unique_ptr<vellox::testing::PtyPair>> ptys;
  std::vector<std::string> paths;
  std::vector<std::string> feeds;
  const std::size_t feed_size =
      load.bytes_per_second * static_cast<std::size_t>(load.feed_time.count()) / 1000;
  for (std::size_t p = 0; p < load.ports; ++p) {
    ptys.push_back(std::make_unique<vellox::testing::PtyPair>());
    serial::OpenRequest request;
    request.device_path = ptys.back()->path();
    request.settings.baud_rate = 115200;
    request.session_key = ptys.back()->path();
    if (!serial::open_session(std::move(request), app, state)) return std::nullopt;
    paths.push_back(ptys.back()->path());
    feeds.push_back(fan_out_feed(feed_size, p));
  }
  const auto close_ports = [&] {
    for (const auto& path : paths) (void)serial::close_port(state, path);
    for (const auto& pty : ptys) {
      pty->release_slave();
      (void)pty->device_released();
    }
  };

  std::vector<std::unique_ptr<WsTestClient>> clients;
  for (std::size_t c = 0; c < load.clients; ++c) {
    std::unique_ptr<WsTestClient> client;
    for (int attempt = 0; attempt < 400 && !client; ++attempt) {
      client = WsTestClient::connect(ws_port);
      if (!client) std::this_thread::sleep_for(5ms);
    }
    if (!client) {
      close_ports();
      return std::nullopt;
    }
    client->next_text();  // welcome
    for (const auto& path : paths) {
      client->send_text(R"(["subscribe",")" + path + R"("])");
    }
    client->send_text(R"(["list_ports"])");
    client->next_text();  // every subscription is in force
    clients.push_back(std::move(client));
  }

  FanOutResult result;
  result.bytes_per_port = feed_size;
  result.rss_idle = resident_bytes();
  std::atomic<int64_t> peak{result.rss_idle};
  std::atomic<bool> done{false};
  std::thread sampler([&] {
    while (!done.load()) {
      const int64_t now = resident_bytes();
      int64_t seen = peak.load();
      while (now > seen && !peak.compare_exchange_weak(seen, now)) {
      }
      std::this_thread::sleep_for(10ms);
    }
  });

  std::vector<fan_out_detail::ClientCheck> checks(clients.size());
  std::vector<std::thread> readers;
  for (std::size_t c = 0; c < clients.size(); ++c) {
    readers.emplace_back(
        [&, c] { fan_out_detail::check_client(*clients[c], paths, feeds, checks[c], 5s); });
  }

  // One write per port per millisecond, paced from a common start.
  constexpr std::size_t kWritesPerSecond = 1000;
  const std::size_t block = std::max<std::size_t>(1, load.bytes_per_second / kWritesPerSecond);
  std::vector<std::thread> feeders;
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t p = 0; p < ptys.size(); ++p) {
    feeders.emplace_back([&, p] {
      const std::string& feed = feeds[p];
      for (std::size_t off = 0; off < feed.size(); off += block) {
        std::this_thread::sleep_until(
            start + std::chrono::microseconds(off * 1'000'000 / load.bytes_per_second));
        ptys[p]->write(feed.substr(off, block));
      }
    });
  }
  for (auto& t : feeders) t.join();
  for (auto& t : readers) t.join();
  done.store(true);
  sampler.join();
  result.rss_peak = peak.load();

  for (const auto& check : checks) {
    std::size_t sum = 0;
    for (auto offset : check.offsets) sum += offset;
    result.delivered.push_back(sum);
    result.any_corrupt = result.any_corrupt || check.corrupt;
    result.delays_ms.insert(result.delays_ms.end(), check.delays_ms.begin(), check.delays_ms.end());
  }
  clients.clear();
  close_ports();
  return result;
}

}  // namespace vellox::ws_server::testing
