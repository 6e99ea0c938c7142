#pragma once
// An application handle for tests: its own thread pool as the runtime and a
// record of every emitted event, with waits on a deadline.

#include <boost/asio/thread_pool.hpp>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/app_handle.hpp"

namespace vellox::ws_server::testing {

struct EmittedEvent {
  std::string name;
  std::string payload;
};

class TestApp : public core::AppHandle {
 public:
  TestApp() : pool_(4) {}
  ~TestApp() override { shutdown(); }

  void emit(std::string_view name, std::string payload_json) override {
    {
      std::lock_guard lock(mutex_);
      events_.push_back({std::string(name), std::move(payload_json)});
    }
    changed_.notify_all();
  }
  boost::asio::any_io_executor runtime() override { return pool_.get_executor(); }
  std::string version() const override { return "1.0.5"; }
  [[noreturn]] void restart() override { std::abort(); }

  // Stops the runtime; pending work is dropped. Call before the state that tasks hold goes away.
  void shutdown() {
    pool_.stop();
    pool_.join();
  }

  // The payloads of every event named `name`, in emission order.
  [[nodiscard]] std::vector<std::string> payloads(std::string_view name) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& e : events_) {
      if (e.name == name) out.push_back(e.payload);
    }
    return out;
  }

  // Waits until `name` was emitted at least `count` times; false on time-out.
  bool wait_for_events(std::string_view name, std::size_t count,
                       std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] {
      std::size_t n = 0;
      for (const auto& e : events_) n += e.name == name ? 1 : 0;
      return n >= count;
    });
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<EmittedEvent> events_;  // guarded by mutex_
  boost::asio::thread_pool pool_;     // last: its handlers die before the members above
};

}  // namespace vellox::ws_server::testing
