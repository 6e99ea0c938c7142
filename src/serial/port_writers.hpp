#pragma once
// The writers of the sessions: one per session key. A writer runs the jobs
// given for its key one at a time, in the order they were given, on a thread of
// its own, so a port whose device does not take its bytes holds up only the
// jobs of its own key, never the caller nor another key. A writer's thread
// lives while jobs wait for it and ends when its queue runs empty; the next job
// starts a new one. Thread-safe.

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace vellox::serial {

class PortWriters : public std::enable_shared_from_this<PortWriters> {
 public:
  using Job = std::function<void()>;

  [[nodiscard]] static std::shared_ptr<PortWriters> create();

  // Runs `job` on the writer of `session_key` once every job given for that key
  // before has ended; returns at once. When no thread can be started, the jobs
  // of the key run on the calling thread instead, before this returns.
  void post(const std::string& session_key, Job job);

 private:
  PortWriters() = default;
  void drain(const std::string& session_key);

  std::mutex mutex_;  // a leaf: never held while a job runs or with another lock
  // The jobs waiting per key; a key is present exactly while a thread drains it. Guarded by mutex_.
  std::unordered_map<std::string, std::deque<Job>> queues_;
};

}  // namespace vellox::serial
