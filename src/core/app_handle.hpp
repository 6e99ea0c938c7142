#pragma once
// What command bodies and background tasks need of the running application:
// event emission, the shared asynchronous runtime, the version, and restart.
// The application outlives every user of its handle. Thread-safe.

#include <boost/asio/any_io_executor.hpp>

#include <string>

#include "core/event_sink.hpp"

namespace vellox::core {

class AppHandle : public EventSink {
 public:
  // The shared runtime (a thread pool) on which tasks and sockets run.
  [[nodiscard]] virtual boost::asio::any_io_executor runtime() = 0;
  // The application's version text ("1.0.5").
  [[nodiscard]] virtual std::string version() const = 0;
  // Ends this process and starts the same program again with the same arguments. Does not return.
  [[noreturn]] virtual void restart() = 0;
};

}  // namespace vellox::core
