#pragma once
// Runs a call that must not wait on anything on a thread of its own, and
// fails the test when it has not answered by a deadline. The deadline is far
// beyond what the call needs, so a loaded machine passes; only a call that
// waits for something that never comes fails. A stuck call is then woken
// (by `wake`, called until it answers), so that the test can end.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <utility>

namespace vellox::testing {

inline constexpr std::chrono::seconds kAnswerDeadline{10};

// The answer of `call()`, which must come within `limit`.
template <class Call, class Wake>
auto answer_within(Call call, Wake wake, std::chrono::milliseconds limit = kAnswerDeadline) {
  auto answer = std::async(std::launch::async, std::move(call));
  if (answer.wait_for(limit) != std::future_status::ready) {
    ADD_FAILURE() << "no answer within " << limit.count() << " ms: the call waits";
    do {
      wake();
    } while (answer.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready);
  }
  return answer.get();
}

}  // namespace vellox::testing
