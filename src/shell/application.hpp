#pragma once
// The shell core: the door to the own commands and the facilities,
// the access list, routing of page calls, event emission to every window, and
// the shared runtime (a thread pool). One per process; it outlives its front-end.
// Page calls are handled on the event-loop thread, one at a time.

#include <boost/asio/thread_pool.hpp>
#include <nlohmann/json.hpp>

#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include "core/app_handle.hpp"
#include "core/responder.hpp"
#include "shell/access_list.hpp"
#include "shell/facility_table.hpp"
#include "shell/shell_config.hpp"
#include "shell/window_host.hpp"

namespace vellox::shell {

// One call of one page, as a front-end receives it.
struct PageCall {
  std::string identifier;                 // the command name, exactly as sent
  std::optional<nlohmann::json> payload;  // the arguments; empty when the call carried raw bytes
  std::string window_label;
  std::string webview_label;
  PageOrigin origin;
  core::Responder responder;
};

// One own-command call, as the shell hands it to the command door.
struct CommandCall {
  std::string name;                       // exactly as the page sent it
  std::optional<nlohmann::json> payload;  // empty when the call carried raw bytes
  core::Responder responder;
};

// The door to the own commands: true when it knows `call.name` and answers the
// call, at once or later; false leaves the call unanswered. `app` is the
// application the call came through. Event-loop thread.
using CommandDoor = std::function<bool(core::AppHandle& app, CommandCall call)>;

class Application final : public core::AppHandle, public ShellServices {
 public:
  Application(Context context, CommandDoor commands, FacilityTable facilities,
              std::string home_dir);
  ~Application() override;
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The front-end; set before its loop runs, cleared before it goes away.
  void attach(WindowHost* host);

  // Routes one page call: the access list first, then a facility for "plugin:"
  // names or the command dispatcher for own commands. Every call is answered
  // through its responder (restart_app excepted). Event-loop thread.
  void handle_page_call(PageCall call);

  // Runs the setup hook once, when the front-end's windows exist. Event-loop thread.
  void set_setup_hook(std::function<void()> hook) { setup_hook_ = std::move(hook); }
  void ready();

  // core::AppHandle
  void emit(std::string_view name, std::string payload_json) override;
  void emit_display_data(std::string_view name, core::DisplayData data) override;
  boost::asio::any_io_executor runtime() override { return pool_.get_executor(); }
  [[nodiscard]] std::string version() const override;
  [[noreturn]] void restart() override;

  // ShellServices
  core::AppHandle& app() override { return *this; }
  void emit_to(std::string_view label, std::string_view event, std::string payload_json) override;
  [[nodiscard]] const Context& context() const override { return context_; }
  [[nodiscard]] const UpdaterSettings& updater_settings() const override { return updater_; }
  [[nodiscard]] const std::string& home_dir() const override { return home_dir_; }
  Result<> create_window(const WindowRequest& request) override;
  Result<> close_window(std::string_view label) override;
  [[nodiscard]] std::vector<std::string> window_labels() const override;

 private:
  const Context context_;
  const UpdaterSettings updater_;
  const std::string home_dir_;
  const CommandDoor commands_;
  const FacilityTable facilities_;
  std::function<void()> setup_hook_;  // event-loop thread; empty once run
  std::atomic<WindowHost*> host_{nullptr};
  boost::asio::thread_pool pool_;  // last: its threads stop before the members above go
};

}  // namespace vellox::shell
