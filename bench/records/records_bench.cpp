// Throughput of the records on the hot paths of a serial session: the
// "serial-data" payload and the `log.jsonl` line of a full 4,096-byte chunk,
// and reading back a 100,000-line log. Each has a baseline through
// nlohmann::json measured in the same run, for a ratio.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "records/hex_text.hpp"
#include "records/log_entry.hpp"
#include "records/log_line.hpp"
#include "records/received_chunk.hpp"
#include "records/serial_data_payload.hpp"
#include "records/utf8_lossy.hpp"

namespace {

using namespace vellox::records;

// Times the writing and reading of serial records on generated input. The chunk and log builders
// use fixed seeds and formulas and run before the timed loops, so a benchmark and its baseline see
// identical bytes on every run. The encoding benchmarks report their rate in raw input bytes, not
// in JSON produced, which keeps their figures comparable. The two log readers share one line
// splitter and differ in the parser and the type of value they collect.
constexpr std::size_t kChunk = 4096;

// Device-like text: printable lines with CR LF, an escape sequence now and
// then, and (range(0) == 1) a sprinkling of bytes that are not UTF-8.
std::vector<uint8_t> chunk(bool with_invalid_bytes) {
  std::mt19937 random(7);
  std::vector<uint8_t> bytes;
  bytes.reserve(kChunk);
  const std::string_view line = "temp=21.50 hum=40.2 \x1b[32mOK\x1b[0m\r\n";
  // Whole lines are appended until the size is reached or passed, and the resize below trims the
  // excess. The line is 33 bytes, so 125 passes give 4,125 bytes and the last line is cut to
  // "temp".
  while (bytes.size() < kChunk) {
    for (char c : line) bytes.push_back(static_cast<uint8_t>(c));
    // Gives 0x80 to 0xFE. The next byte is the "t" of the following line or the end of the chunk,
    // so no such byte can be part of a well-formed UTF-8 sequence.
    if (with_invalid_bytes) bytes.push_back(static_cast<uint8_t>(0x80 + random() % 0x7F));
  }
  bytes.resize(kChunk);
  return bytes;
}

void BM_EventPayloadOfFullChunk(benchmark::State& state) {
  const auto bytes = chunk(state.range(0) == 1);
  for (auto _ : state) {
    // Decoding and hex conversion sit inside the loop, so their cost is part of the figure, as it
    // is in the baseline.
    SerialDataPayload payload{"/dev/ttyUSB0", decode_utf8_lossy(bytes), hex_text(bytes),
                              1700000000000};
    std::string json = serial_data_payload_to_json(payload);
    benchmark::DoNotOptimize(json.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kChunk));
}
BENCHMARK(BM_EventPayloadOfFullChunk)->Arg(0)->Arg(1);

void BM_EventPayloadOfFullChunkBaseline(benchmark::State& state) {
  const auto bytes = chunk(state.range(0) == 1);
  for (auto _ : state) {
    nlohmann::ordered_json payload = {{"port", "/dev/ttyUSB0"},
                                      {"data", decode_utf8_lossy(bytes)},
                                      {"hex", hex_text(bytes)},
                                      {"ts", 1700000000000u}};
    // The replace handler makes dump substitute ill-formed UTF-8, where the default handler would
    // throw; -1 keeps the output on one line.
    std::string json = payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    benchmark::DoNotOptimize(json.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kChunk));
}
BENCHMARK(BM_EventPayloadOfFullChunkBaseline)->Arg(0)->Arg(1);

void BM_LogLineOfFullChunk(benchmark::State& state) {
  const auto bytes = chunk(state.range(0) == 1);
  // Decoded once, outside the loop: this benchmark times the hex text and the line, but not the
  // UTF-8 decoding.
  const std::string data = decode_utf8_lossy(bytes);
  std::string hex;
  hex.reserve(kChunk * 3);
  std::string line;
  for (auto _ : state) {
    // Clearing keeps the capacity, so later iterations reuse the buffers instead of allocating
    // again.
    hex.clear();
    append_hex_text(hex, bytes);
    line.clear();
    append_log_line(line, {data, LogDirection::Received, hex, 1700000000000});
    line += '\n';
    benchmark::DoNotOptimize(line.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kChunk));
}
BENCHMARK(BM_LogLineOfFullChunk)->Arg(0)->Arg(1);

// The reader thread's encoder: the log line and the payload of one full
// chunk, from the bytes (range(0) == 2: random bytes, every value). Its
// baselines are the two above, through the general writers.
void BM_ChunkEncoderOfFullChunk(benchmark::State& state) {
  std::vector<uint8_t> bytes = chunk(state.range(0) == 1);
  // Mode 2 overwrites the plain text chunk in place, which keeps its length at 4,096 bytes.
  if (state.range(0) == 2) {
    std::mt19937 random(9);
    for (auto& b : bytes) b = static_cast<uint8_t>(random());
  }
  ReceivedChunkText encoder("/dev/ttyUSB0");
  for (auto _ : state) {
    // One encoder serves all iterations; each encode comes before the payload and log line are
    // taken from it.
    encoder.encode(bytes, 1700000000000);
    std::string json = encoder.payload_json({1, 0, 1});
    benchmark::DoNotOptimize(encoder.log_line().data());
    benchmark::DoNotOptimize(json.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kChunk));
}
BENCHMARK(BM_ChunkEncoderOfFullChunk)->Arg(0)->Arg(1)->Arg(2);

std::string log_text(std::size_t lines) {
  std::string text;
  std::vector<uint8_t> bytes;
  for (std::size_t i = 0; i < lines; ++i) {
    const std::string data =
        "line " + std::to_string(i) + " value=" + std::to_string(i * 7 % 1000) + "\r\n";
    bytes.assign(data.begin(), data.end());
    append_log_line(text, {data, i % 10 == 0 ? LogDirection::Sent : LogDirection::Received,
                           hex_text(bytes), 1700000000000 + i});
    text += '\n';
  }
  return text;
}

// Passes each non-empty line to the callback without its line ending. For "a\r\n\nb" it passes
// "a", skips the empty line, then passes "b" although no newline follows. The views point into the
// text and are valid only as long as it is.
template <class ReadLine>
void read_lines(std::string_view text, ReadLine&& read_line) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // Without this, end + 1 would wrap from npos to 0 and the loop would start over for ever.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) read_line(line);
    start = end + 1;
  }
}

void BM_ReadLog100kLines(benchmark::State& state) {
  const std::string text = log_text(100000);
  for (auto _ : state) {
    // Built anew in each iteration, so allocating and freeing the entries is timed too, as in the
    // baseline.
    std::vector<LogEntry> entries;
    entries.reserve(100000);
    read_lines(text, [&](std::string_view line) {
      if (auto entry = log_entry_from_line(line)) entries.push_back(std::move(*entry));
    });
    benchmark::DoNotOptimize(entries.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadLog100kLines)->Unit(benchmark::kMillisecond);

void BM_ReadLog100kLinesBaseline(benchmark::State& state) {
  const std::string text = log_text(100000);
  for (auto _ : state) {
    std::vector<nlohmann::json> values;
    values.reserve(100000);
    read_lines(text, [&](std::string_view line) {
      // With exceptions turned off, malformed input comes back as a discarded value, which the
      // next line drops.
      auto value = nlohmann::json::parse(line, nullptr, false);
      if (!value.is_discarded()) values.push_back(std::move(value));
    });
    benchmark::DoNotOptimize(values.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadLog100kLinesBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
