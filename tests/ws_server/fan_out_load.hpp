#pragma once
// A fan-out load on a running server: several pseudo-terminals open as real
// sessions, fed at a fixed rate, and many real WebSocket clients that each
// subscribe to every port and check every byte as it arrives against what was
// fed, keeping only a running position per port. Reports each client's
// completeness and the process's resident memory above what it held just
// before the feed began. Shared by the load test and the fan-out benchmark.

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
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
  // The share of the feed of every port that `client` got, in percent.
  [[nodiscard]] double completeness_pct(std::size_t client, std::size_t ports) const {
    const std::size_t expected = bytes_per_port * ports;
    return expected == 0
               ? 100.0
               : 100.0 * static_cast<double>(delivered[client]) / static_cast<double>(expected);
  }
};

// The process's resident set in bytes.
inline int64_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  int64_t pages_total = 0, pages_resident = 0;
  statm >> pages_total >> pages_resident;
  return pages_resident * ::sysconf(_SC_PAGESIZE);
}

// The byte at `position` of the feed of port `port_index`: printable text
// without a quotation mark or backslash, so a batch's `data` stands in its
// JSON text as it is. Drawn from a hash of the port and the position, so a
// lost, repeated or reordered stretch of any length shows as a wrong byte.
inline char fan_out_feed_byte(std::size_t port_index, uint64_t position) {
  static constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  uint64_t x = position * 0x9E3779B97F4A7C15ull + (port_index + 1) * 0xBF58476D1CE4E5B9ull;
  x ^= x >> 31;
  x *= 0x94D049BB133111EBull;
  x ^= x >> 29;
  return kAlphabet[x % kAlphabet.size()];
}

// `size` bytes of port `port_index`'s feed from `from` on.
inline std::string fan_out_feed(std::size_t port_index, uint64_t from, std::size_t size) {
  std::string text(size, ' ');
  for (std::size_t i = 0; i < size; ++i) text[i] = fan_out_feed_byte(port_index, from + i);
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

// One client's check of the data as it streams in, run on the client's own
// thread; the totals are read by the load's thread while it waits.
class ClientCheck {
 public:
  ClientCheck(const std::vector<std::string>& paths, std::size_t feed_size)
      : paths_(paths),
        feed_size_(feed_size),
        offsets_(paths.size(), 0),
        broken_(paths.size(), false) {}

  void on_text(std::string_view text) {
    if (text.find(R"("type":"data")") == std::string_view::npos) return;
    const uint64_t received = now_unix_ms();
    std::size_t from = 0;
    auto port = field(text, "port", from);
    auto data = port ? field(text, "data", from) : std::nullopt;
    const auto index = port ? std::find(paths_.begin(), paths_.end(), *port) - paths_.begin() : 0;
    if (!data || static_cast<std::size_t>(index) >= paths_.size()) {
      corrupt_.store(true);
      return;
    }
    const auto p = static_cast<std::size_t>(index);
    if (const auto ts = text.rfind(R"("ts":)"); ts != std::string_view::npos) {
      const uint64_t stamp =
          std::strtoull(std::string(text.substr(ts + 5, 20)).c_str(), nullptr, 10);
      std::lock_guard lock(delays_mutex_);
      delays_ms_.push_back(received > stamp ? received - stamp : 0);
    }
    // A gap or a wrong byte ends this port's count; later batches cannot extend it.
    if (broken_[p]) return;
    const std::size_t at = offsets_[p];
    bool matches = at + data->size() <= feed_size_;
    for (std::size_t i = 0; matches && i < data->size(); ++i) {
      matches = (*data)[i] == fan_out_feed_byte(p, at + i);
    }
    if (!matches) {
      broken_[p] = true;
      ports_settled_.fetch_add(1);
      return;
    }
    offsets_[p] += data->size();
    delivered_.fetch_add(data->size());
    if (offsets_[p] == feed_size_) ports_settled_.fetch_add(1);
  }

  // Every port has its whole feed or has broken off.
  [[nodiscard]] bool settled() const { return ports_settled_.load() == paths_.size(); }
  [[nodiscard]] std::size_t delivered() const { return delivered_.load(); }
  [[nodiscard]] bool corrupt() const { return corrupt_.load(); }
  [[nodiscard]] std::vector<uint64_t> delays_ms() const {
    std::lock_guard lock(delays_mutex_);
    return delays_ms_;
  }

 private:
  const std::vector<std::string>& paths_;
  const std::size_t feed_size_;
  std::vector<std::size_t> offsets_;  // per port: bytes matched in order so far
  std::vector<bool> broken_;          // per port: a batch did not continue the feed
  std::atomic<std::size_t> delivered_{0};
  std::atomic<std::size_t> ports_settled_{0};
  std::atomic<bool> corrupt_{false};
  mutable std::mutex delays_mutex_;
  std::vector<uint64_t> delays_ms_;  // guarded by delays_mutex_
};

}  // namespace fan_out_detail

// Runs `load` against the server listening on `ws_port` of `state`, whose
// sessions run on `app`. Returns none when a port cannot be opened or a
// client cannot connect. The clients stop waiting once every one of them has
// settled, or when none has received anything new for `quiet`.
inline std::optional<FanOutResult> run_fan_out_load(
    core::AppHandle& app, ServerState& state, uint16_t ws_port, const FanOutLoad& load,
    std::chrono::milliseconds quiet = std::chrono::seconds(5)) {
  using namespace std::chrono_literals;
  std::vector<std::unique_ptr<vellox::testing::PtyPair>> ptys;
  std::vector<std::string> paths;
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
  }
  const auto close_ports = [&] {
    for (const auto& path : paths) (void)serial::close_port(state, path);
    for (const auto& pty : ptys) {
      pty->release_slave();
      (void)pty->device_released();
    }
  };

  std::vector<std::unique_ptr<fan_out_detail::ClientCheck>> checks;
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
    auto& check =
        *checks.emplace_back(std::make_unique<fan_out_detail::ClientCheck>(paths, feed_size));
    client->stream_texts([&check](std::string_view text) { check.on_text(text); });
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

  // One write per port per millisecond, paced from a common start.
  constexpr std::size_t kWritesPerSecond = 1000;
  const std::size_t block = std::max<std::size_t>(1, load.bytes_per_second / kWritesPerSecond);
  std::vector<std::thread> feeders;
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t p = 0; p < ptys.size(); ++p) {
    feeders.emplace_back([&, p] {
      for (std::size_t off = 0; off < feed_size; off += block) {
        const std::string piece = fan_out_feed(p, off, std::min(block, feed_size - off));
        std::this_thread::sleep_until(
            start + std::chrono::microseconds(off * 1'000'000 / load.bytes_per_second));
        ptys[p]->write(piece);
      }
    });
  }
  for (auto& t : feeders) t.join();

  // Wait for the clients while any of them still makes progress.
  const auto all_settled = [&] {
    return std::all_of(checks.begin(), checks.end(), [](const auto& c) { return c->settled(); });
  };
  const auto total_delivered = [&] {
    std::size_t sum = 0;
    for (const auto& c : checks) sum += c->delivered();
    return sum;
  };
  std::size_t last_total = total_delivered();
  auto last_progress = std::chrono::steady_clock::now();
  while (!all_settled() && std::chrono::steady_clock::now() - last_progress < quiet) {
    std::this_thread::sleep_for(10ms);
    if (const std::size_t now = total_delivered(); now != last_total) {
      last_total = now;
      last_progress = std::chrono::steady_clock::now();
    }
  }
  done.store(true);
  sampler.join();
  result.rss_peak = peak.load();

  clients.clear();  // their threads end: the checks are settled from here on
  for (const auto& check : checks) {
    result.delivered.push_back(check->delivered());
    result.any_corrupt = result.any_corrupt || check->corrupt();
    const auto delays = check->delays_ms();
    result.delays_ms.insert(result.delays_ms.end(), delays.begin(), delays.end());
  }
  close_ports();
  return result;
}

}  // namespace vellox::ws_server::testing
