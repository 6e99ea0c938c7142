#pragma once
// Shared set-up of the session tests: an application state, a recording
// application handle, a replaceable port lister and a temporary folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <list>
#include <mutex>
#include <random>

#include "app/app_state.hpp"
#include "serial/lifecycle.hpp"
#include "serial/open_session.hpp"
#include "serial/port_lister.hpp"
#include "support/pty_pair.hpp"
#include "support/test_app.hpp"

namespace vellox::serial::testing {

using vellox::testing::eventually;
using vellox::testing::PtyPair;

// A listing the test changes at will; `on_list` runs inside each listing.
class FakeLister final : public PortLister {
 public:
  Result<std::vector<ListedPort>> list_ports() override {
    std::function<void()> hook;
    {
      std::lock_guard lock(mutex_);
      hook = on_list_;
    }
    if (hook) hook();
    std::lock_guard lock(mutex_);
    return ports_;
  }
  void set(std::vector<ListedPort> ports) {
    std::lock_guard lock(mutex_);
    ports_ = std::move(ports);
  }
  void on_list(std::function<void()> hook) {
    std::lock_guard lock(mutex_);
    on_list_ = std::move(hook);
  }

 private:
  std::mutex mutex_;
  std::vector<ListedPort> ports_;  // guarded by mutex_
  std::function<void()> on_list_;  // guarded by mutex_
};

inline ListedPort usb_port(const std::string& name, std::optional<std::string> serial = "SN1") {
  return ListedPort{name, UsbPortInfo{0x0403, 0x6001, std::move(serial), "Maker", "Cable"}};
}

inline const PortSettings kSettings{115200, 8, "none", 1, "none"};

class SessionTest : public ::testing::Test {
 protected:
  SessionTest() {
    std::random_device random;
    dir_ = std::filesystem::temp_directory_path() / ("vellox_serial_" + std::to_string(random()));
    std::filesystem::create_directories(dir_);
  }

  ~SessionTest() override {
    // Every reader must be gone before the handle it emits to.
    stop_all_sessions(*state_.port_sessions);
    app_.stop_runtime();
    for (auto& pty : ptys_) {
      if (!pty.master_open()) continue;
      pty.release_slave();
      EXPECT_TRUE(pty.device_released()) << pty.path();
    }
    std::filesystem::remove_all(dir_);
  }

  // A new pseudo-terminal pair that the fixture checks is released at the end.
  PtyPair& make_pty() { return ptys_.emplace_back(); }

  Result<> open(const std::string& path, const std::string& key, PortSettings settings = kSettings,
                std::optional<UsbDeviceId> usb_id = std::nullopt) {
    auto opened = open_session(
        {path, std::move(settings), std::move(usb_id), key, std::nullopt, std::nullopt}, app_,
        state_);
    if (!opened) return opened.error();
    return {};
  }

  [[nodiscard]] std::vector<std::string> log_lines(const std::filesystem::path& folder) const {
    std::ifstream in(folder / "log.jsonl");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  [[nodiscard]] std::vector<DisconnectedPort> parked() const {
    std::lock_guard lock(state_.disconnected_ports->mutex);
    return state_.disconnected_ports->ports;
  }

  app::AppState state_ = app::AppState::create();
  vellox::testing::TestApp app_;
  std::filesystem::path dir_;
  std::list<PtyPair> ptys_;
};

}  // namespace vellox::serial::testing
