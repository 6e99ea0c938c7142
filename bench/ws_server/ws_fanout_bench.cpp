// Fan-out of one serial port's data to many WebSocket clients.
//
// A pseudo-terminal is fed at 1 MB/s for a few seconds; the port is open as a
// real session (reader thread, broadcast channel) and N clients on loopback
// subscribe to it. Every client must receive every byte in order. Reported per
// run: bytes delivered per second over all clients, and the delay from the
// reader's time stamp of a batch's first chunk to the client's receipt of the
// batch (p50, p99, max, in ms). The one-client run is the baseline that the
// sixteen-client run is compared with ("p99_vs_1_client").

#include <benchmark/benchmark.h>
#include <boost/asio/thread_pool.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/app_state.hpp"
#include "serial/open_session.hpp"
#include "serial/port_commands.hpp"
#include "support/pty_pair.hpp"
#include "ws_server/lifecycle.hpp"
#include "ws_test_client.hpp"

namespace {

using namespace std::chrono_literals;
using vellox::testing::PtyPair;
using vellox::ws_server::testing::WsTestClient;

constexpr std::size_t kBytesPerSecond = 1'000'000;
constexpr std::size_t kBlock = 1000;  // one write per millisecond
constexpr auto kFeedTime = 3s;

// An application handle whose events go nowhere (the windows are not measured here).
class QuietApp : public vellox::core::AppHandle {
 public:
  QuietApp() : pool_(4) {}
  ~QuietApp() override {
    pool_.stop();
    pool_.join();
  }
  void emit(std::string_view, std::string) override {}
  boost::asio::any_io_executor runtime() override { return pool_.get_executor(); }
  std::string version() const override { return "1.0.5"; }
  [[noreturn]] void restart() override { std::abort(); }
  void shutdown() {
    pool_.stop();
    pool_.join();
  }

 private:
  boost::asio::thread_pool pool_;
};

uint64_t now_ms() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count());
}

// The feed: printable text with line ends, so data and bytes are the same.
std::string feed_text(std::size_t size) {
  std::string text(size, ' ');
  for (std::size_t i = 0; i < size; ++i) {
    text[i] = (i % 64 == 63) ? '\n' : static_cast<char>('!' + (i * 7) % 90);
  }
  return text;
}

struct ClientResult {
  std::string data;
  std::vector<uint64_t> delays_ms;
};

// Reads batches until `expected` bytes arrived or nothing came for a while.
void collect(WsTestClient& client, std::size_t expected, ClientResult& out) {
  while (out.data.size() < expected) {
    auto text = client.next_text(3s);
    if (!text) return;
    const uint64_t received = now_ms();
    auto msg = nlohmann::json::parse(*text);
    if (msg["type"] != "data") continue;
    out.data += msg["data"].get<std::string>();
    const uint64_t ts = msg["ts"].get<uint64_t>();
    out.delays_ms.push_back(received > ts ? received - ts : 0);
  }
}

double percentile(std::vector<uint64_t> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return static_cast<double>(v[std::min(v.size() - 1, static_cast<std::size_t>(p * v.size()))]);
}

double baseline_p99 = 0;

void BM_FanOut(benchmark::State& state) {
  const auto clients_wanted = static_cast<std::size_t>(state.range(0));
  const std::string feed = feed_text(kBytesPerSecond * kFeedTime.count());

  for (auto _ : state) {
    QuietApp app;
    auto app_state = vellox::app::AppState::create();
    const uint16_t port = vellox::ws_server::testing::free_port();
    vellox::ws_server::start_server(app, app_state, port);

    PtyPair pty;
    vellox::serial::OpenRequest request;
    request.device_path = pty.path();
    request.settings.baud_rate = 115200;
    request.session_key = pty.path();
    if (!vellox::serial::open_session(std::move(request), app, app_state)) {
      state.SkipWithError("cannot open the pseudo-terminal as a session");
      return;
    }

    std::vector<std::unique_ptr<WsTestClient>> clients;
    const std::string subscribe =
        nlohmann::json{{"type", "subscribe"}, {"port", pty.path()}}.dump();
    for (std::size_t i = 0; i < clients_wanted; ++i) {
      std::unique_ptr<WsTestClient> c;
      for (int attempt = 0; attempt < 200 && !c; ++attempt) {
        c = WsTestClient::connect(port);
        if (!c) std::this_thread::sleep_for(5ms);
      }
      if (!c) {
        state.SkipWithError("no server");
        return;
      }
      c->next_text();  // welcome
      c->send_text(subscribe);
      c->send_text(R"(["list_ports"])");
      c->next_text();  // the subscription is in force
      clients.push_back(std::move(c));
    }

    std::vector<ClientResult> results(clients.size());
    std::vector<std::thread> readers;
    for (std::size_t i = 0; i < clients.size(); ++i) {
      readers.emplace_back([&, i] { collect(*clients[i], feed.size(), results[i]); });
    }

    const auto start = std::chrono::steady_clock::now();
    for (std::size_t off = 0; off < feed.size(); off += kBlock) {
      std::this_thread::sleep_until(start +
                                    std::chrono::microseconds(off * 1'000'000 / kBytesPerSecond));
      pty.write(feed.substr(off, kBlock));
    }
    for (auto& t : readers) t.join();
    const auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
    state.SetIterationTime(elapsed.count());

    std::vector<uint64_t> delays;
    std::size_t complete = 0, delivered = 0;
    for (const auto& r : results) {
      complete += r.data == feed ? 1 : 0;
      delivered += r.data.size();
      delays.insert(delays.end(), r.delays_ms.begin(), r.delays_ms.end());
    }
    const double p99 = percentile(delays, 0.99);
    if (clients_wanted == 1) baseline_p99 = p99;
    state.counters["clients_complete_in_order"] = static_cast<double>(complete);
    state.counters["bytes_per_client"] = static_cast<double>(feed.size());
    state.counters["delivered_MB_per_s"] = static_cast<double>(delivered) / elapsed.count() / 1e6;
    state.counters["delay_p50_ms"] = percentile(delays, 0.50);
    state.counters["delay_p99_ms"] = p99;
    state.counters["delay_max_ms"] = percentile(delays, 1.0);
    if (clients_wanted > 1 && baseline_p99 > 0)
      state.counters["p99_vs_1_client"] = p99 / baseline_p99;
    if (complete != clients.size())
      state.SkipWithError("a client missed bytes or got them out of order");

    clients.clear();
    (void)vellox::serial::close_port(app_state, pty.path());
    pty.release_slave();
    (void)pty.device_released();
    vellox::ws_server::stop_ws_server(app_state);
    app.shutdown();
  }
}

BENCHMARK(BM_FanOut)->Arg(1)->Arg(16)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
