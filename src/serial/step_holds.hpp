#pragma once
// Places in the session operations that race with one another (a reset, a
// save of the recording) where an ordering test holds the thread that gets
// there, lets another operation run meanwhile, and then lets it go on.
// Nothing waits unless a test asked for it. Thread-safe; its lock is taken
// alone, never with another held by the thread that reaches a step.

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace vellox::serial {

enum class Step : uint8_t {
  ResetReopens,  // reset_port: the session off the map, its device not yet opened again
  SaveSwitches,  // save_autolog: the files copied, the recording not yet pointed at the copy
};

class StepHolds {
 public:
  // Called by the operation at `step`: waits there while a test holds it.
  void reach(Step step);

  // The next thread that reaches `step` waits there until release(step).
  void hold(Step step);
  // Waits until a thread waits at `step`; false when none did within `limit`.
  [[nodiscard]] bool wait_until_held(Step step, std::chrono::milliseconds limit);
  // Lets the thread held at `step` go on; `step` holds nothing any more.
  void release(Step step);

 private:
  enum class State : uint8_t { Off, Armed, Holding };
  static constexpr std::size_t kSteps = 2;

  State& state_of(Step step) { return states_.at(static_cast<std::size_t>(step)); }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::array<State, kSteps> states_{};  // guarded by mutex_
};

}  // namespace vellox::serial
