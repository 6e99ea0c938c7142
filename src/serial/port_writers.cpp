/*
 * Queues jobs per key and drains each queue on a detached thread, which holds a shared pointer to
 * the object so that it outlives its last outside owner.
 */
#include "serial/port_writers.hpp"

#include <system_error>
#include <thread>

namespace vellox::serial {

std::shared_ptr<PortWriters> PortWriters::create() {
  return std::shared_ptr<PortWriters>(new PortWriters());
}

void PortWriters::post(const std::string& session_key, Job job) {
  {
    std::lock_guard lock(mutex_);
    auto [queue, fresh] = queues_.try_emplace(session_key);
    queue->second.push_back(std::move(job));
    if (!fresh) return;  // the key's thread takes it after the jobs before it
  }
  try {
    std::thread([self = shared_from_this(), session_key] { self->drain(session_key); }).detach();
  } catch (const std::system_error&) {
    // The job is already queued and its key marked as drained, so someone must drain it.
    drain(session_key);
  }
}

void PortWriters::drain(const std::string& session_key) {
  for (;;) {
    Job job;
    {
      std::lock_guard lock(mutex_);
      auto queue = queues_.find(session_key);
      if (queue->second.empty()) {
        // Erased under the lock that saw it empty, so a concurrent post either queues before this
        // check or starts a new drain.
        queues_.erase(queue);
        return;
      }
      job = std::move(queue->second.front());
      queue->second.pop_front();
    }
    job();
  }
}

}  // namespace vellox::serial
