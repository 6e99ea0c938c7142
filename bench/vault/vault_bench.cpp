// The two heavy reads of the vault: read_log of a 100 MB session log and
// get_vault_tree of a vault with 10,000 sessions. Each has a baseline
// measured in the same run on the same files, for a ratio: reading the log's
// bytes into memory, and listing the tree's folders without reading metadata.

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/event_sink.hpp"
#include "records/log_entry.hpp"
#include "records/log_line.hpp"
#include "records/session_metadata.hpp"
#include "records/vault_node.hpp"
#include "repetition_stats.hpp"
#include "vault/init_vault.hpp"
#include "vault/log_reading.hpp"
#include "vault/vault_files.hpp"
#include "vault/vault_state.hpp"
#include "vault/vault_tree.hpp"

namespace {

namespace fs = std::filesystem;
using namespace vellox;

class NoEvents : public core::EventSink {
 public:
  void emit(std::string_view, std::string) override {}
};

// A vault under the temporary folder, built once per process and removed at exit.
struct BenchVault {
  BenchVault() {
    std::string pattern = (fs::temp_directory_path() / "vellox-vault-bench-XXXXXX").string();
    root = ::mkdtemp(pattern.data());
    if (!vault::init_vault(state, events, root.string())) std::abort();
  }
  ~BenchVault() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  NoEvents events;
  vault::VaultState state;
  fs::path root;
};

BenchVault& bench_vault() {
  static BenchVault vault;
  return vault;
}

constexpr std::size_t kLogBytes = 100u * 1024 * 1024;

// A 100 MB log of received chunks as the reader thread writes them.
const std::string& big_log_folder() {
  static const std::string rel = [] {
    const fs::path folder = bench_vault().root / "Big";
    fs::create_directories(folder);
    std::ofstream out(folder / "log.jsonl", std::ios::binary);
    std::string chunk_text;
    std::string hex;
    for (int i = 0; i < 40; ++i) chunk_text += fmt::format("temp={}.5 hum=40.2 OK\r\n", i % 30);
    for (unsigned char c : chunk_text) hex += fmt::format("{}{:02X}", hex.empty() ? "" : " ", c);
    std::size_t written = 0;
    std::string line;
    for (uint64_t ts = 1700000000000; written < kLogBytes; ++ts) {
      line.clear();
      records::append_log_line(
          line, records::LogLine{chunk_text, records::LogDirection::Received, hex, ts});
      line += '\n';
      out << line;
      written += line.size();
    }
    return std::string("Big");
  }();
  return rel;
}

void BM_ReadLog100MB(benchmark::State& state) {
  const auto& rel = big_log_folder();
  for (auto _ : state) {
    auto entries = vault::read_log(bench_vault().state, rel);
    if (!entries) state.SkipWithError(entries.error().text.c_str());
    benchmark::DoNotOptimize(entries->data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLogBytes));
}
BENCHMARK(BM_ReadLog100MB)->Unit(benchmark::kMillisecond)->Iterations(3);

// The answer's JSON text too, as the command returns it.
void BM_ReadLog100MBAnswer(benchmark::State& state) {
  const auto& rel = big_log_folder();
  for (auto _ : state) {
    auto entries = vault::read_log(bench_vault().state, rel);
    std::string answer = records::log_entries_to_json(*entries);
    benchmark::DoNotOptimize(answer.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLogBytes));
}
BENCHMARK(BM_ReadLog100MBAnswer)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadLog100MBBaseline(benchmark::State& state) {
  const auto& rel = big_log_folder();
  const fs::path file = bench_vault().root / rel / "log.jsonl";
  for (auto _ : state) {
    auto text = vault::read_text_file(file);
    benchmark::DoNotOptimize(text->data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLogBytes));
}
BENCHMARK(BM_ReadLog100MBBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);

// CPU seconds of the calling thread: the ratios below hold on a busy machine,
// where wall time mostly measures the wait for a core.
double thread_cpu_seconds() {
  timespec ts{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// The three in one run, for the ratios of CPU time: read_log, and read_log
// with its answer, each against reading the file's bytes (goal for the
// answer: at most 8). The reported time is the wall time of the answer.
void BM_ReadLog100MBVsRawRead(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const auto& rel = big_log_folder();
  const fs::path file = bench_vault().root / rel / "log.jsonl";
  double raw = 0;
  double read = 0;
  double answered = 0;
  for (auto _ : state) {
    double start = thread_cpu_seconds();
    {
      auto text = vault::read_text_file(file);
      benchmark::DoNotOptimize(text->data());
      raw = thread_cpu_seconds() - start;
    }

    const auto wall_start = Clock::now();
    start = thread_cpu_seconds();
    auto entries = vault::read_log(bench_vault().state, rel);
    read = thread_cpu_seconds() - start;
    std::string answer = records::log_entries_to_json(*entries);
    benchmark::DoNotOptimize(answer.data());
    answered = thread_cpu_seconds() - start;
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - wall_start).count());
  }
  state.counters["raw_cpu_ms"] = raw * 1e3;
  state.counters["read_log_cpu_ms"] = read * 1e3;
  state.counters["answer_cpu_ms"] = answered * 1e3;
  state.counters["read_log_x"] = read / raw;
  state.counters["answer_x"] = answered / raw;
}
BENCHMARK(BM_ReadLog100MBVsRawRead)
    ->UseManualTime()
    ->Apply(bench::median_and_range<5>)
    ->Unit(benchmark::kMillisecond);

constexpr int kSessions = 10000;

// 10,000 session folders with their three files, 100 per folder in 10 projects of 10 folders.
void make_sessions() {
  static const bool made = [] {
    for (int i = 0; i < kSessions; ++i) {
      const fs::path folder = bench_vault().root / fmt::format("Project {}", i / 1000) /
                              fmt::format("Week {}", i / 100 % 10) / fmt::format("run {:05d}", i);
      fs::create_directories(folder);
      records::SessionMetadata meta;
      meta.id = fmt::format("s_{:08x}", i);
      meta.name = fmt::format("run {}", i);
      meta.port_name = "/dev/ttyUSB0";
      meta.baud_rate = 115200;
      meta.data_bits = 8;
      meta.parity = "none";
      meta.stop_bits = 1;
      meta.started_at = 1700000000000 + i;
      std::ofstream(folder / "metadata.json") << records::session_metadata_to_json_pretty(meta);
      std::ofstream(folder / "notes.md");
      std::ofstream(folder / "comments.json") << "[]";
    }
    return true;
  }();
  (void)made;
}

void BM_VaultTree10000Sessions(benchmark::State& state) {
  make_sessions();
  for (auto _ : state) {
    auto tree = vault::get_vault_tree(bench_vault().state);
    std::string answer = records::vault_tree_to_json(*tree);
    benchmark::DoNotOptimize(answer.data());
  }
  state.counters["sessions"] = kSessions;
}
BENCHMARK(BM_VaultTree10000Sessions)->Unit(benchmark::kMillisecond);

// Listing every folder and testing for metadata.json, without reading it.
void BM_VaultTree10000SessionsBaseline(benchmark::State& state) {
  make_sessions();
  for (auto _ : state) {
    std::size_t sessions = 0;
    for (const auto& entry : fs::recursive_directory_iterator(bench_vault().root)) {
      if (entry.is_directory() && fs::exists(entry.path() / "metadata.json")) ++sessions;
    }
    benchmark::DoNotOptimize(sessions);
  }
}
BENCHMARK(BM_VaultTree10000SessionsBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
