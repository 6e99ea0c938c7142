// Sustained ingest of one session over a pseudo-terminal pair: the session's
// reader thread with logging on and an event sink, against a bare read loop
// (poll and read 4,096 bytes, nothing else) on the same kind of pair in the
// same run, and, where it is installed, a common terminal program (picocom)
// logging the same bytes to a file. Two inputs: device-like text lines and
// random bytes. The writer is a child process, so that the CPU time of this
// process is the reader's (and the bare loop's) own.
//
// Counters (median, min and max over the repetitions):
//   ratio              bare seconds / session seconds (goal: at least 0.8 on
//                      text lines, 0.5 on random bytes)
//   *_MBps             the rates
//   *_cpu_ms_per_MB    user + system CPU time per MB taken in
//   term_cpu_x         the terminal program's CPU per MB / the session's
//
// Every run checks that nothing was lost: the hex texts of the log, joined,
// equal the hex text of what was written, and the events carry every byte.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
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
#include "repetition_stats.hpp"
#include "serial/lifecycle.hpp"
#include "serial/open_session.hpp"
#include "serial/port_commands.hpp"
#include "serial/port_device.hpp"
#include "serial/port_reader.hpp"

namespace {

using namespace vellox;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kBytesPerRun = 16 << 20;
constexpr auto kGiveUpAfter = std::chrono::seconds(60);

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
  ::fcntl(master, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave, F_SETFD, FD_CLOEXEC);
  return Pty{UniqueFd(master), UniqueFd(slave), name};
}

enum class Input { TextLines, RandomBytes };

// Device-like output: text lines with CR LF and now and then bytes that are not UTF-8.
std::vector<uint8_t> text_lines() {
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

// Binary data: every byte value, mostly ill-formed UTF-8 and many control characters.
std::vector<uint8_t> random_bytes() {
  std::mt19937 random(12);
  std::vector<uint8_t> bytes(kBytesPerRun);
  for (auto& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

const std::vector<uint8_t>& input(Input which) {
  static const auto lines = text_lines();
  static const auto random = random_bytes();
  return which == Input::TextLines ? lines : random;
}

// Writes every byte to `master` from a child process; returns its id.
pid_t start_writer(int master, const std::vector<uint8_t>& bytes) {
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid > 0) return pid;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        ::write(master, bytes.data() + done, std::min<std::size_t>(bytes.size() - done, 65536));
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (errno != EINTR) {
      ::_exit(1);
    }
  }
  ::_exit(0);
}

void join_child(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
}

double seconds_of(const timeval& tv) {
  return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6;
}

// User plus system CPU seconds of this process.
double self_cpu_seconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
}

struct Run {
  double seconds = 0;
  double cpu_seconds = 0;
};

// Counts the received bytes from each "serial-data" payload's hex text and
// notes when the last expected byte came in.
class CountingApp final : public core::AppHandle {
 public:
  explicit CountingApp(std::size_t expected) : expected_(expected) {}
  void emit(std::string_view name, std::string payload) override {
    if (name != "serial-data") return;
    const auto start = payload.find("\"hex\":\"") + 7;
    const auto end = payload.find('"', start);
    const std::size_t bytes = (end - start + 1) / 3;
    if (received_.fetch_add(bytes, std::memory_order_relaxed) + bytes == expected_) {
      done_at_ = Clock::now();
      std::lock_guard lock(done_mutex_);
      done_ = true;
      done_changed_.notify_all();
    }
  }
  // Waits for the last expected byte without spending CPU time meanwhile,
  // which would count as the session's.
  bool wait_until_done(std::chrono::seconds limit) {
    std::unique_lock lock(done_mutex_);
    return done_changed_.wait_for(lock, limit, [&] { return done_; });
  }
  boost::asio::any_io_executor runtime() override { return pool_.get_executor(); }
  std::string version() const override { return "bench"; }
  [[noreturn]] void restart() override { std::abort(); }

  const std::size_t expected_;
  std::atomic<std::size_t> received_{0};
  Clock::time_point done_at_{};  // written by the reader, read after received_ is complete
  std::mutex done_mutex_;
  std::condition_variable done_changed_;
  bool done_ = false;  // guarded by done_mutex_
  boost::asio::thread_pool pool_{1};
};

Run bare_read_loop(const std::vector<uint8_t>& bytes) {
  Pty pty = make_pty();
  auto device = serial::PortDevice::open(pty.path, {115200}, serial::kReadTimeout);
  if (!device) throw std::runtime_error(device.error().text);
  std::vector<uint8_t> buffer(serial::kReadChunkBytes);
  const double cpu_before = self_cpu_seconds();
  const auto started = Clock::now();
  const pid_t writer = start_writer(pty.master.get(), bytes);
  std::size_t total = 0;
  while (total < bytes.size()) {
    auto n = device->read(buffer);
    if (!n) break;
    total += *n;
  }
  const Run run{std::chrono::duration<double>(Clock::now() - started).count(),
                self_cpu_seconds() - cpu_before};
  join_child(writer);
  if (total != bytes.size()) throw std::runtime_error("bare loop lost bytes");
  return run;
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

std::filesystem::path fresh_folder(const char* name) {
  const auto folder = std::filesystem::temp_directory_path() / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// Takes in every byte through a logging session.
Run session_ingest(const std::vector<uint8_t>& bytes, const std::string& expected_hex) {
  const auto folder = fresh_folder("vellox_serial_ingest_bench");
  Pty pty = make_pty();
  CountingApp app(bytes.size());
  auto state = app::AppState::create();
  serial::OpenRequest request;
  request.device_path = pty.path;
  request.settings = serial::PortSettings{115200, 8, "none", 1, "none"};
  request.session_key = "P";
  request.log_folder = folder;
  auto opened = serial::open_session(std::move(request), app, state);
  if (!opened) throw std::runtime_error(opened.error().text);

  const double cpu_before = self_cpu_seconds();
  const auto started = Clock::now();
  const pid_t writer = start_writer(pty.master.get(), bytes);
  app.wait_until_done(kGiveUpAfter);
  const double cpu_seconds = self_cpu_seconds() - cpu_before;
  join_child(writer);
  serial::stop_all_sessions(*state.port_sessions);
  // The reader lets go at its next read time-out; the app must outlive it.
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  app.pool_.join();

  if (app.received_.load() != bytes.size()) throw std::runtime_error("events lost bytes");
  if (joined_log_hex(folder / "log.jsonl") != expected_hex)
    throw std::runtime_error("log lost bytes");
  std::filesystem::remove_all(folder);
  return Run{std::chrono::duration<double>(app.done_at_ - started).count(), cpu_seconds};
}

bool terminal_program_installed() {
  static const bool installed = std::filesystem::exists("/usr/bin/picocom");
  return installed;
}

std::uintmax_t size_of(const std::filesystem::path& file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 ? static_cast<std::uintmax_t>(st.st_size) : 0;
}

// The terminal program on its own terminal (drained here), logging the port to a file.
Run terminal_program_ingest(const std::vector<uint8_t>& bytes) {
  const auto folder = fresh_folder("vellox_serial_ingest_bench_term");
  const auto log = folder / "term.log";
  Pty pty = make_pty();
  int terminal = -1;
  const pid_t program = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  if (program < 0) throw std::runtime_error("forkpty");
  if (program == 0) {
    ::execl("/usr/bin/picocom", "picocom", "-q", "-b", "115200", "--logfile", log.c_str(),
            pty.path.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  UniqueFd terminal_fd(terminal);
  std::thread drain([fd = terminal_fd.get()] {
    char sink[65536];
    while (::read(fd, sink, sizeof sink) > 0) {
    }
  });
  // Let it open the port and the log.
  const auto spawned = Clock::now();
  while (!std::filesystem::exists(log) && Clock::now() - spawned < std::chrono::seconds(5))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));

  const auto started = Clock::now();
  const pid_t writer = start_writer(pty.master.get(), bytes);
  while (size_of(log) < bytes.size() && Clock::now() - started < kGiveUpAfter) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  join_child(writer);
  const bool complete = size_of(log) >= bytes.size();
  ::kill(program, SIGTERM);
  rusage usage{};
  int status = 0;
  ::wait4(program, &status, 0, &usage);
  drain.join();
  std::filesystem::remove_all(folder);
  if (!complete) throw std::runtime_error("the terminal program lost bytes");
  return Run{seconds, seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime)};
}

double ms_per_mb(double seconds, std::size_t bytes) {
  return seconds * 1e3 / (static_cast<double>(bytes) / 1e6);
}

void BM_SessionIngestVsBareReadLoop(benchmark::State& state) {
  const auto& bytes = input(static_cast<Input>(state.range(0)));
  const auto expected_hex = records::hex_text(bytes);
  Run bare;
  Run session;
  std::optional<Run> terminal;
  try {
    for (auto _ : state) {
      bare = bare_read_loop(bytes);
      session = session_ingest(bytes, expected_hex);
      if (terminal_program_installed()) terminal = terminal_program_ingest(bytes);
      state.SetIterationTime(session.seconds);
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  const double mb = static_cast<double>(bytes.size()) / 1e6;
  state.SetBytesProcessed(static_cast<int64_t>(bytes.size() * state.iterations()));
  state.counters["ratio"] = bare.seconds / session.seconds;
  state.counters["bare_MBps"] = mb / bare.seconds;
  state.counters["session_MBps"] = mb / session.seconds;
  state.counters["bare_cpu_ms_per_MB"] = ms_per_mb(bare.cpu_seconds, bytes.size());
  state.counters["session_cpu_ms_per_MB"] = ms_per_mb(session.cpu_seconds, bytes.size());
  if (terminal) {
    state.counters["term_MBps"] = mb / terminal->seconds;
    state.counters["term_cpu_ms_per_MB"] = ms_per_mb(terminal->cpu_seconds, bytes.size());
    state.counters["term_cpu_x"] = terminal->cpu_seconds / session.cpu_seconds;
  }
}
BENCHMARK(BM_SessionIngestVsBareReadLoop)
    ->ArgName("random_bytes")
    ->Arg(static_cast<int>(Input::TextLines))
    ->Arg(static_cast<int>(Input::RandomBytes))
    ->UseManualTime()
    ->Apply(bench::median_and_range<7>)
    ->Unit(benchmark::kMillisecond);

}  // namespace
