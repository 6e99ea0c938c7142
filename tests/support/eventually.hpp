#pragma once
// The deadline wait of the tests: polls a condition until it holds or the
// limit passes.

#include <chrono>
#include <thread>

namespace vellox::testing {

// Waits until `condition()` holds or `limit` passed; answers the last result.
template <class Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace vellox::testing
