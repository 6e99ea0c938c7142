// Sustained ingest of one session over a pseudo-terminal pair: the session's
// reader thread with logging on and an event sink, against a bare read loop
// (poll and read 4,096 bytes, nothing else) on the same kind of pair in the
// same run. Counters: both rates in MB/s and their ratio (goal: at least 0.7).
// Every run checks that nothing was lost: the hex texts of the log, joined,
// equal the hex text of what was written.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/thread_pool.hpp>
#include <nlohmann/json.hpp>

#include "app/app_state.hpp"
#include "core/app_handle.hpp"
#include "core/unique_fd.hpp"
#include "records/hex_text.hpp"
#include "serial/lifecycle.hpp"
#include "serial/open_session.hpp"
#include "serial/port_commands.hpp"
#include "serial/port_device.hpp"
#include "serial/port_reader.hpp"

namespace {

using namespace vellox;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kBytesPerRun = 16 << 20;

struct Pty {
  UniqueFd master;
  UniqueFd slave;
  std::string path;
};

Pty make_pty() {
  int master = -1;
  int slave = -1;
  char name[256] = {};
  struct termios raw {};
  ::cfmakeraw(&raw);
  if (::openpty(&master, &slave, name, &raw, nullptr) != 0) throw std::runtime_error("openpty");
  return Pty{UniqueFd(master), UniqueFd(slave), name};
}

// Device-like output: text lines with CR LF and now and then bytes that are not UTF-8.
std::vector<uint8_t> device_output() {
  std::mt19937 random(11);
  std::vector<uint8_t> bytes;
  bytes.reserve(kBytesPerRun);
  std::string line;
  while (bytes.size() < kBytesPerRun) {
    line =
        "t=" + std::to_string(random() % 100000) + " v=" + std::to_string(random() % 4096) + "\r\n";
    bytes.insert(bytes.end(), line.begin(), line.end());
    if (random() % 16 == 0) bytes.push_back(static_cast<uint8_t>(0x80 + random() % 0x80));
  }
  bytes.resize(kBytesPerRun);
  return bytes;
}

std::thread start_writer(int master, const std::vector<uint8_t>& bytes) {
  return std::thread([master, &bytes] {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n =
          ::write(master, bytes.data() + done, std::min<std::size_t>(bytes.size() - done, 65536));
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (errno != EINTR) {
        return;
      }
    }
  });
}

// Counts the received bytes from each "serial-data" payload's hex text.
class CountingApp final : public core::AppHandle {
 public:
  void emit(std::string_view name, std::string payload) override {
    if (name != "serial-data") return;
    const auto start = payload.find("\"hex\":\"") + 7;
    const auto end = payload.find('"', start);
    received_.fetch_add((end - start + 1) / 3, std::memory_order_relaxed);
  }
  boost::asio::any_io_executor runtime() override { return pool_.get_executor(); }
  std::string version() const override { return "bench"; }
  [[noreturn]] void restart() override { std::abort(); }

  std::atomic<std::size_t> received_{0};
  boost::asio::thread_pool pool_{1};
};

double bare_read_loop(const std::vector<uint8_t>& bytes) {
  Pty pty = make_pty();
  auto device = serial::PortDevice::open(pty.path, {115200}, serial::kReadTimeout);
  if (!device) throw std::runtime_error(device.error().text);
  std::vector<uint8_t> buffer(serial::kReadChunkBytes);
  const auto started = Clock::now();
  std::thread writer = start_writer(pty.master.get(), bytes);
  std::size_t total = 0;
  while (total < bytes.size()) {
    auto n = device->read(buffer);
    if (!n) break;
    total += *n;
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  writer.join();
  if (total != bytes.size()) throw std::runtime_error("bare loop lost bytes");
  return seconds;
}

std::string joined_log_hex(const std::filesystem::path& log) {
  std::ifstream in(log);
  std::string joined;
  for (std::string line; std::getline(in, line);) {
    const auto hex = nlohmann::json::parse(line).at("hex").get<std::string>();
    if (hex.empty()) continue;
    if (!joined.empty()) joined.push_back(' ');
    joined += hex;
  }
  return joined;
}

// Seconds to take in every byte through a logging session, or a failure text.
double session_ingest(const std::vector<uint8_t>& bytes, const std::string& expected_hex) {
  const auto folder = std::filesystem::temp_directory_path() / "vellox_serial_ingest_bench";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  Pty pty = make_pty();
  CountingApp app;
  auto state = app::AppState::create();
  serial::OpenRequest request;
  request.device_path = pty.path;
  request.settings = serial::PortSettings{115200, 8, "none", 1, "none"};
  request.session_key = "P";
  request.log_folder = folder;
  auto opened = serial::open_session(std::move(request), app, state);
  if (!opened) throw std::runtime_error(opened.error().text);

  const auto started = Clock::now();
  std::thread writer = start_writer(pty.master.get(), bytes);
  while (app.received_.load(std::memory_order_relaxed) < bytes.size() &&
         Clock::now() - started < std::chrono::seconds(60)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  writer.join();
  serial::stop_all_sessions(*state.port_sessions);
  // The reader lets go at its next read time-out; the app must outlive it.
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  app.pool_.join();

  if (app.received_.load() != bytes.size()) throw std::runtime_error("events lost bytes");
  if (joined_log_hex(folder / "log.jsonl") != expected_hex)
    throw std::runtime_error("log lost bytes");
  std::filesystem::remove_all(folder);
  return seconds;
}

void BM_SessionIngestVsBareReadLoop(benchmark::State& state) {
  const auto bytes = device_output();
  const auto expected_hex = records::hex_text(bytes);
  double bare_seconds = 0;
  double session_seconds = 0;
  try {
    for (auto _ : state) {
      bare_seconds += bare_read_loop(bytes);
      const double seconds = session_ingest(bytes, expected_hex);
      session_seconds += seconds;
      state.SetIterationTime(seconds);
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  const double total = static_cast<double>(bytes.size() * state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(total));
  state.counters["bare_MBps"] = total / bare_seconds / 1e6;
  state.counters["session_MBps"] = total / session_seconds / 1e6;
  state.counters["ratio"] = bare_seconds / session_seconds;
}
BENCHMARK(BM_SessionIngestVsBareReadLoop)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
