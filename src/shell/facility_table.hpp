#pragma once
// The shell's own facilities: the commands named "plugin:<facility>|<command>".
// A call reaches a facility only after the access list admitted it. A
// facility answers through the call's responder, at once on the event-loop
// thread or later from any thread (long work belongs on the runtime, never on
// the event-loop thread).
//
// Adding a facility is one line in build_facility_table() (app/facilities.cpp):
//   table.add("plugin:updater|check", notice::updater_check);

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_handle.hpp"
#include "core/responder.hpp"
#include "shell/access_list.hpp"
#include "shell/shell_config.hpp"

namespace vellox::shell {

// A window the pages ask for: the fields of a configured window; its url is
// one of the application's own pages, such as "index.html#pane/COM3".
using WindowRequest = WindowConfig;

// What facilities may use of the running shell. Lives as long as the program.
class ShellServices {
 public:
  virtual ~ShellServices() = default;
  // The application handle: events to every window, the runtime, the version, restart.
  virtual core::AppHandle& app() = 0;
  // Sends an event to the one window `label`. Any thread.
  virtual void emit_to(std::string_view label, std::string_view event,
                       std::string payload_json) = 0;
  [[nodiscard]] virtual const Context& context() const = 0;
  // The updater's endpoints and key, environment overrides applied.
  [[nodiscard]] virtual const UpdaterSettings& updater_settings() const = 0;
  // The user's home folder ($HOME, read at start).
  [[nodiscard]] virtual const std::string& home_dir() const = 0;
  // Opens, closes and lists windows. Event-loop thread.
  virtual Result<> create_window(const WindowRequest& request) = 0;
  virtual Result<> close_window(std::string_view label) = 0;
  [[nodiscard]] virtual std::vector<std::string> window_labels() const = 0;
};

// One admitted facility call. Copyable; copies share the responder.
struct FacilityCall {
  std::string identifier;            // "plugin:opener|open_url"
  nlohmann::json args;               // the call's JSON arguments (an object, or null)
  std::string window_label;          // the calling window
  std::vector<CommandGrant> grants;  // the access-list grants that admitted the call
  ShellServices* shell = nullptr;    // never null once dispatched
  core::Responder responder;

  void resolve(std::string json_text) const { responder.answer(std::move(json_text)); }
  void resolve_null() const { responder.answer(std::string("null")); }
  void reject(std::string text) const { responder.answer(Error{std::move(text)}); }

  // A sender for the channel the page passed under `key` (a number made by the
  // page's transport): each message reaches only the calling window, in order
  // of sending. Fails when `key` holds no channel id.
  [[nodiscard]] Result<std::function<void(std::string json_text)>> channel(
      std::string_view key) const;
};

// The event name under which the messages of channel `id` reach the page.
[[nodiscard]] std::string channel_event_name(uint64_t id);

using Facility = std::function<void(FacilityCall)>;

class FacilityTable {
 public:
  void add(std::string identifier, Facility facility);
  [[nodiscard]] const Facility* find(std::string_view identifier) const;
  [[nodiscard]] std::vector<std::string> identifiers() const;

 private:
  std::map<std::string, Facility, std::less<>> facilities_;
};

}  // namespace vellox::shell
