/*
 * Steers threads through each step by a state that goes from Off to Armed to Holding and back to
 * Off, with one condition variable serving both sides.
 */
#include "serial/step_holds.hpp"

namespace vellox::serial {

void StepHolds::reach(Step step) {
  std::unique_lock lock(mutex_);
  State& state = state_of(step);
  if (state != State::Armed) return;
  state = State::Holding;
  changed_.notify_all();
  // Only Off ends the wait: arming the step again meanwhile does not let this thread go.
  changed_.wait(lock, [&] { return state == State::Off; });
}

void StepHolds::hold(Step step) {
  std::lock_guard lock(mutex_);
  state_of(step) = State::Armed;
}

bool StepHolds::wait_until_held(Step step, std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return state_of(step) == State::Holding; });
}

void StepHolds::release(Step step) {
  {
    std::lock_guard lock(mutex_);
    state_of(step) = State::Off;
  }
  changed_.notify_all();
}

}  // namespace vellox::serial
