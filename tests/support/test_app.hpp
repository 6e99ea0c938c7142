#pragma once
// An application handle for in-process tests: records every emitted event
// (with waits on a deadline), runs tasks on its own thread pool, and turns
// restart() into an exception.

#include <boost/asio/thread_pool.hpp>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/app_handle.hpp"

namespace vellox::testing {

struct RestartRequested : std::runtime_error {
  RestartRequested() : std::runtime_error("restart requested") {}
};

struct Event {
  std::string name;
  std::string payload;
  bool display_data = false;  // emitted as data a window may drop when it falls behind
  core::DisplayData data;     // display data's every form
};

class TestApp : public core::AppHandle {
 public:
  explicit TestApp(std::size_t threads = 4) : pool_(threads) {}
  // Tasks that run until the process ends (the reconnect task, say) are stopped here.
  ~TestApp() override { stop_runtime(); }

  void emit(std::string_view name, std::string payload_json) override {
    record({std::string(name), std::move(payload_json), false, {}});
  }
  void emit_display_data(std::string_view name, core::DisplayData data) override {
    std::string payload = data.payload_json;
    record({std::string(name), std::move(payload), true, std::move(data)});
  }
  boost::asio::any_io_executor runtime() override { return pool_.get_executor(); }
  [[nodiscard]] std::string version() const override { return "1.0.5"; }
  [[noreturn]] void restart() override { throw RestartRequested(); }

  // Stops the runtime; pending work is dropped. Call before the state that tasks hold goes away.
  void stop_runtime() {
    pool_.stop();
    pool_.join();
  }

  // Every event as (name, payload), in emission order.
  [[nodiscard]] std::vector<std::pair<std::string, std::string>> events() const {
    std::lock_guard lock(mutex_);
    std::vector<std::pair<std::string, std::string>> all;
    for (const auto& e : events_) all.emplace_back(e.name, e.payload);
    return all;
  }

  // The events named `name`, in emission order.
  [[nodiscard]] std::vector<Event> events(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return named_locked(name);
  }

  // How many events named `name` arrived.
  [[nodiscard]] std::size_t count(std::string_view name) const { return events(name).size(); }

  // Forgets every event so far.
  void clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
  }

  // The payloads of the events named `name`, in emission order.
  [[nodiscard]] std::vector<std::string> payloads(std::string_view name) const {
    std::vector<std::string> out;
    for (auto& e : events(name)) out.push_back(std::move(e.payload));
    return out;
  }

  // Waits until at least `count` events named `name` arrived; answers them all.
  std::vector<Event> wait_for(std::string_view name, std::size_t count,
                              std::chrono::milliseconds limit = std::chrono::seconds(10)) const {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, limit, [&] { return named_locked(name).size() >= count; });
    return named_locked(name);
  }

  // Waits until `name` was emitted at least `count` times; false on time-out.
  bool wait_for_events(std::string_view name, std::size_t count,
                       std::chrono::milliseconds limit = std::chrono::seconds(5)) const {
    return wait_for(name, count, limit).size() >= count;
  }

 private:
  void record(Event event) {
    {
      std::lock_guard lock(mutex_);
      events_.push_back(std::move(event));
    }
    changed_.notify_all();
  }

  std::vector<Event> named_locked(std::string_view name) const {
    std::vector<Event> found;
    for (const auto& e : events_) {
      if (e.name == name) found.push_back(e);
    }
    return found;
  }

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<Event> events_;      // guarded by mutex_
  boost::asio::thread_pool pool_;  // last: its handlers die before the members above
};

}  // namespace vellox::testing
