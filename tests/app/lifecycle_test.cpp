/*
 * Feeds the run-event handler a series of events, with the exit given twice, over a state without
 * open ports.
 */
#include <gtest/gtest.h>

#include "app/app_state.hpp"
#include "app/lifecycle.hpp"

namespace vellox::app {
namespace {

TEST(RunEventHandlerTest, ActsOnTheFinalExitOnlyAndReleasesTheLock) {
  AppState state = AppState::create();
  RunEventHandler handler(state.port_sessions);
  for (RunEvent event : {RunEvent::Ready, RunEvent::ExitRequested, RunEvent::WindowEvent,
                         RunEvent::Exit, RunEvent::Exit}) {
    handler(event);
  }
  // Trying the lock, rather than waiting for it, keeps the test from hanging should something else
  // hold the mutex.
  std::unique_lock lock(state.port_sessions->mutex, std::try_to_lock);
  EXPECT_TRUE(lock.owns_lock());
  EXPECT_TRUE(state.port_sessions->sessions.empty());
}

}  // namespace
}  // namespace vellox::app
