// Fan-out of busy serial ports' data to many WebSocket clients.
//
// Pseudo-terminals are fed at a fixed rate each; every port is open as a real
// session (reader thread, broadcast channel) and every client on loopback
// subscribes to all of them and checks each byte as it arrives against the
// feed, keeping only a running position per port (nothing received is
// stored, so a long run measures the server, not the clients). Reported per
// run: how many clients got every byte of every port in order, the least
// share of the feed that any client got, the resident memory's peak above
// its level just before the feed, bytes delivered per second over all
// clients, and the delay from the reader's time stamp of a batch's first
// chunk to the client's receipt (p50, p99, max, in ms); each client's share
// of the feed is printed on standard error after every run. The load is four
// ports at 1 MB/s with sixteen clients; the baseline carries the same total
// to four clients (four ports at 4 MB/s). Several repetitions give the median
// and the range (min, max).
//
// VELLOX_FANOUT_SECONDS sets the feed time (default 3; 120 for the two-minute
// memory figure), VELLOX_FANOUT_RUNS the repetitions (default 5).

#include <benchmark/benchmark.h>
#include <boost/asio/thread_pool.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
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

long env_count(const char* name, long fallback) {
  const char* text = std::getenv(name);
  const long value = text ? std::strtol(text, nullptr, 10) : 0;
  return value > 0 ? value : fallback;
}

std::chrono::milliseconds feed_time() {
  return std::chrono::seconds(env_count("VELLOX_FANOUT_SECONDS", 3));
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
  load.bytes_per_second = static_cast<std::size_t>(state.range(2)) * 1000;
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
    std::fprintf(stderr, "%zu ports x %zu clients at %zu kB/s, rss +%.1f MiB, each client's share:",
                 load.ports, load.clients, load.bytes_per_second / 1000,
                 static_cast<double>(result->rss_above_idle()) / kMiB);
    for (std::size_t c = 0; c < result->delivered.size(); ++c) {
      std::fprintf(stderr, " %.2f%%", result->completeness_pct(c, load.ports));
    }
    std::fprintf(stderr, "%s\n", result->any_corrupt ? " (a data message did not read)" : "");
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
    ->ArgNames({"ports", "clients", "kBps"})
    ->Args({4, 4, 4000})  // baseline: the same total to four clients
    ->Args({4, 16, 1000})
    ->Iterations(1)
    ->Repetitions(static_cast<int>(env_count("VELLOX_FANOUT_RUNS", 5)))
    ->ComputeStatistics("min", least)
    ->ComputeStatistics("max", most)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
