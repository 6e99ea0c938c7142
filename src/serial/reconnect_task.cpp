#include "serial/reconnect_task.hpp"

#include <fmt/format.h>
#include <boost/asio/steady_timer.hpp>

#include <cstdio>
#include <vector>

#include "serial/open_session.hpp"
#include "serial/port_discovery.hpp"
#include "serial/session_events.hpp"

namespace vellox::serial {
namespace {

class ReconnectTask : public std::enable_shared_from_this<ReconnectTask> {
 public:
  ReconnectTask(core::AppHandle& app, SerialState state,
                std::function<std::shared_ptr<PortLister>()> lister)
      : app_(app), state_(std::move(state)), lister_(std::move(lister)), timer_(app.runtime()) {}

  void do_wait() {
    timer_.expires_after(kReconnectPause);
    timer_.async_wait(
        [self = shared_from_this()](boost::system::error_code ec) { self->on_wait(ec); });
  }

 private:
  void on_wait(boost::system::error_code ec) {
    if (ec) return;
    if (auto lister = lister_()) run_reconnect_pass(app_, state_, *lister);
    do_wait();
  }

  core::AppHandle& app_;  // outlives the runtime's use of this task
  const SerialState state_;
  const std::function<std::shared_ptr<PortLister>()> lister_;
  boost::asio::steady_timer timer_;  // used by one pass at a time
};

}  // namespace

void run_reconnect_pass(core::AppHandle& app, const SerialState& state, PortLister& lister) {
  std::vector<DisconnectedPort> parked;
  {
    std::lock_guard parked_lock(state.disconnected_ports->mutex);
    parked = state.disconnected_ports->ports;
  }
  for (auto& entry : parked) {
    if (!entry.usb_id) continue;
    auto name = find_port_by_usb_id(lister, *entry.usb_id);
    if (!name) continue;
    // The session carries on the recording and the opening as the waiting entry holds them when it
    // is registered (a save may move the recording meanwhile), not as this copy of the list saw
    // them.
    auto opened = open_session({*name, entry.settings, entry.usb_id, entry.session_key,
                                std::nullopt, entry.lost_session_id},
                               app, state);
    if (!opened) {
      std::fputs(fmt::format("[hotplug] reconnect failed for {}: {}\n", entry.session_key,
                             opened.error().text)
                     .c_str(),
                 stderr);
    } else if (*opened == Opened::Yes) {
      app.emit(kSerialReconnected, reconnected_payload(*name, entry.session_key));
    }
  }
}

void start_hotplug_reconnect_task(core::AppHandle& app, SerialState state,
                                  std::function<std::shared_ptr<PortLister>()> lister) {
  std::make_shared<ReconnectTask>(app, std::move(state), std::move(lister))->do_wait();
}

}  // namespace vellox::serial
