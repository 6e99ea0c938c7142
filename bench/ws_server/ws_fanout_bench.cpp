// Fan-out of busy serial ports' data to many WebSocket clients.
//
// Pseudo-terminals are fed at 1 MB/s each; every port is open as a real
// session (reader thread, broadcast channel) and every client on loopback
// subscribes to all of them and checks each byte. Reported per run: how many
// clients got every byte of every port in order, the least share of the feed
// that any client got, the resident memory's peak above its level just
// before the feed, bytes delivered per second over all clients, and the delay
// from the reader's time stamp of a batch's first chunk to the client's
// receipt (p50, p99, max, in ms). One port with one client is the baseline.
// Several repetitions give the median and the range (min, max).
//
// VELLOX_FANOUT_SECONDS sets the feed time (default 3), e.g. 120 for the
// two-minute memory run.

#include <benchmark/benchmark.h>
#include <boost/asio/thread_pool.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_state.hpp"
#include "fan_out_load.hpp"
#include "ws_server/lifecycle.hpp"

namespace {

using namespace std::chrono_literals;
using vellox::ws_server::testing::FanOutLoad;

constexpr double kMiB = 1024.0 * 1024.0;

// An application handle whose events go nowhere (the windows are not measured here).
class QuietApp : public vellox::core::AppHandle {
 public:
  QuietApp() : pool_(4) {}
  ~QuietApp() override { shutdown(); }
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

std::chrono::milliseconds feed_time() {
  const char* seconds = std::getenv("VELLOX_FANOUT_SECONDS");
  const long value = seconds ? std::strtol(seconds, nullptr, 10) : 0;
  return std::chrono::seconds(value > 0 ? value : 3);
}

double percentile(std::vector<uint64_t> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return static_cast<double>(v[std::min(v.size() - 1, static_cast<std::size_t>(p * v.size()))]);
}

void BM_FanOut(benchmark::State& state) {
  FanOutLoad load;
  load.ports = static_cast<std::size_t>(state.range(0));
  load.clients = static_cast<std::size_t>(state.range(1));
  load.bytes_per_second = 1'000'000;
  load.feed_time = feed_time();

  for (auto _ : state) {
    QuietApp app;
    auto app_state = vellox::app::AppState::create();
    const uint16_t port = vellox::ws_server::testing::free_port();
    vellox::ws_server::start_server(app, app_state, port);

    const auto start = std::chrono::steady_clock::now();
    auto result = vellox::ws_server::testing::run_fan_out_load(app, app_state, port, load);
    const auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
    vellox::ws_server::stop_ws_server(app_state);
    app.shutdown();
    if (!result) {
      state.SkipWithError("the ports or the clients could not be set up");
      return;
    }
    state.SetIterationTime(elapsed.count());

    const std::size_t expected = result->bytes_per_port * load.ports;
    const std::size_t least = *std::min_element(result->delivered.begin(), result->delivered.end());
    std::size_t delivered = 0;
    for (auto d : result->delivered) delivered += d;
    state.counters["clients_complete"] = static_cast<double>(result->complete_clients(load.ports));
    state.counters["least_client_pct"] = 100.0 * static_cast<double>(least) / expected;
    state.counters["rss_peak_above_idle_MiB"] =
        static_cast<double>(result->rss_above_idle()) / kMiB;
    state.counters["delivered_MB_per_s"] = static_cast<double>(delivered) / elapsed.count() / 1e6;
    state.counters["delay_p50_ms"] = percentile(result->delays_ms, 0.50);
    state.counters["delay_p99_ms"] = percentile(result->delays_ms, 0.99);
    state.counters["delay_max_ms"] = percentile(result->delays_ms, 1.0);
  }
}

double least(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double most(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

BENCHMARK(BM_FanOut)
    ->ArgNames({"ports", "clients"})
    ->Args({1, 1})
    ->Args({4, 16})
    ->Iterations(1)
    ->Repetitions(5)
    ->ComputeStatistics("min", least)
    ->ComputeStatistics("max", most)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
