#pragma once
// The bind failure of the server's latest start, kept so that a page that
// opens after "ws-bind-error" went out still learns that nothing listens.
// Thread-safe; its mutex is taken before a StopState's and never with any
// other lock of the application state.

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "ws_server/stop_channel.hpp"

namespace vellox::ws_server {

class LastBindFailure {
 public:
  // The start whose stop channel is `start` failed to bind with `error`.
  void record(std::shared_ptr<const StopState> start, std::string error);
  // The error text while that start is still the latest one: no later start,
  // move or stop has signalled its stop channel since.
  [[nodiscard]] std::optional<std::string> current() const;

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const StopState> start_;  // guarded by mutex_
  std::string error_;                       // guarded by mutex_
};

}  // namespace vellox::ws_server
