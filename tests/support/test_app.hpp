#pragma once
// An application handle for in-process tests: records emitted events, runs
// tasks on its own thread pool, and turns restart() into an exception.

#include <boost/asio/thread_pool.hpp>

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

class TestApp : public core::AppHandle {
 public:
  // Tasks that run until the process ends (the reconnect task, say) are stopped here.
  ~TestApp() override {
    pool_.stop();
    pool_.join();
  }

  void emit(std::string_view name, std::string payload_json) override {
    std::lock_guard lock(mutex_);
    events_.emplace_back(std::string(name), std::move(payload_json));
  }
  boost::asio::any_io_executor runtime() override { return pool_.get_executor(); }
  [[nodiscard]] std::string version() const override { return "1.0.5"; }
  [[noreturn]] void restart() override { throw RestartRequested(); }

  [[nodiscard]] std::vector<std::pair<std::string, std::string>> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, std::string>> events_;  // guarded by mutex_
  boost::asio::thread_pool pool_{2};
};

}  // namespace vellox::testing
