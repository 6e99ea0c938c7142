#pragma once
// The single-use answer channel of one page call. Copies share one channel:
// the first answer goes to the page, later ones are dropped. Thread-safe: a
// task may answer while the event-loop thread goes on.

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "core/result.hpp"

namespace vellox::core {

// An answer: the compact JSON text of a success ("null" for none), or the
// display text of a rejection (the page receives it as a JSON string).
using Answer = Result<std::string>;

class Responder {
 public:
  using Sink = std::function<void(Answer)>;

  explicit Responder(Sink sink) : shared_(std::make_shared<Shared>(std::move(sink))) {}

  // Delivers `answer` unless the call was answered before. Any thread.
  void answer(Answer answer) const {
    Sink sink;
    {
      std::lock_guard lock(shared_->mutex);
      if (!shared_->sink) return;
      sink = std::move(shared_->sink);
      shared_->sink = nullptr;
    }
    sink(std::move(answer));
  }

  [[nodiscard]] bool answered() const {
    std::lock_guard lock(shared_->mutex);
    return !shared_->sink;
  }

 private:
  struct Shared {
    explicit Shared(Sink s) : sink(std::move(s)) {}
    std::mutex mutex;
    Sink sink;  // guarded by mutex; empty once answered
  };
  std::shared_ptr<Shared> shared_;
};

}  // namespace vellox::core
