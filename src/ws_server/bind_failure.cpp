/*
 * Remembers one failed start with its error text, and stops reporting it once that start's stop
 * state is stopped; recording again replaces both.
 */
#include "ws_server/bind_failure.hpp"

namespace vellox::ws_server {

void LastBindFailure::record(std::shared_ptr<const StopState> start, std::string error) {
  std::lock_guard lock(mutex_);
  start_ = std::move(start);
  error_ = std::move(error);
}

std::optional<std::string> LastBindFailure::current() const {
  std::lock_guard lock(mutex_);
  if (!start_ || start_->stopped()) return std::nullopt;
  return error_;
}

}  // namespace vellox::ws_server
