#pragma once
// An application handle for tests: records every emitted event and runs tasks
// on its own thread pool.

#include <boost/asio/thread_pool.hpp>
#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "core/app_handle.hpp"

namespace vellox::serial::testing {

struct Event {
  std::string name;
  std::string payload;
};

class RecordingApp final : public core::AppHandle {
 public:
  ~RecordingApp() override {
    pool_.stop();
    pool_.join();
  }

  void emit(std::string_view name, std::string payload_json) override {
    std::lock_guard lock(mutex_);
    events_.push_back({std::string(name), std::move(payload_json)});
    changed_.notify_all();
  }
  boost::asio::any_io_executor runtime() override { return pool_.get_executor(); }
  std::string version() const override { return "1.0.5"; }
  [[noreturn]] void restart() override { std::abort(); }

  // Stops the runtime's tasks (before the state they use goes away).
  void stop_runtime() {
    pool_.stop();
    pool_.join();
  }

  [[nodiscard]] std::vector<Event> events(std::string_view name) const {
    std::lock_guard lock(mutex_);
    std::vector<Event> found;
    for (const auto& e : events_) {
      if (e.name == name) found.push_back(e);
    }
    return found;
  }

  // Waits until at least `count` events named `name` arrived; answers them all.
  std::vector<Event> wait_for(std::string_view name, std::size_t count,
                              std::chrono::milliseconds limit = std::chrono::seconds(10)) const {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, limit, [&] { return count_locked(name) >= count; });
    lock.unlock();
    return events(name);
  }

 private:
  std::size_t count_locked(std::string_view name) const {
    std::size_t n = 0;
    for (const auto& e : events_) n += e.name == name ? 1 : 0;
    return n;
  }

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<Event> events_;  // guarded by mutex_
  boost::asio::thread_pool pool_{2};
};

}  // namespace vellox::serial::testing
