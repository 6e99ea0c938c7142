/*
 * Routes page calls to the code that answers them and passes events and window requests on to the
 * attached front-end. A call goes through the access list first, and its name prefix then picks a
 * facility or the command door. The front-end is held as an atomic pointer that may be null:
 * events are then dropped, window changes return an error, and the label list is empty.
 */
#include "shell/application.hpp"

#include "core/command_not_found.hpp"
#include "shell/program_path.hpp"

namespace vellox::shell {

// `updater_` is computed from `context_`, not from the moved-from parameter, so `context_` must
// stay declared before it.
Application::Application(Context context, CommandDoor commands, FacilityTable facilities,
                         std::string home_dir)
    : context_(std::move(context)),
      updater_(shell::updater_settings(context_.config)),
      home_dir_(std::move(home_dir)),
      commands_(std::move(commands)),
      facilities_(std::move(facilities)),
      pool_(4) {}

// Stopping drops work still queued on the pool; joining then waits for handlers already running,
// which may still use the members.
Application::~Application() {
  pool_.stop();
  pool_.join();
}

void Application::attach(WindowHost* host) { host_.store(host); }

void Application::ready() {
  if (!setup_hook_) return;
  // The hook is taken out and the member cleared before it runs, so a nested or later `ready`
  // finds nothing to run.
  auto hook = std::move(setup_hook_);
  setup_hook_ = nullptr;
  hook();
}

void Application::handle_page_call(PageCall call) {
  auto admitted = context_.access_list->admit_call(call.identifier, call.window_label,
                                                   call.webview_label, call.origin);
  if (!admitted) return call.responder.answer(admitted.error());

  if (call.identifier.starts_with("plugin:")) {
    const Facility* facility = facilities_.find(call.identifier);
    if (!facility) return call.responder.answer(Error{core::command_not_found(call.identifier)});
    // A call that carried raw bytes reaches the facility with a null JSON payload. The grants that
    // admitted it travel along.
    FacilityCall facility_call{call.identifier,
                               call.payload ? std::move(*call.payload) : nlohmann::json(),
                               call.window_label,
                               std::move(*admitted),
                               this,
                               call.responder};
    return (*facility)(std::move(facility_call));
  }

  // The shell keeps its own hold on the answer channel for the not-found answer.
  core::Responder responder = call.responder;
  // Copied first, because the identifier is moved into the command and the not-found answer still
  // needs it.
  const std::string name = call.identifier;
  CommandCall command{std::move(call.identifier), std::move(call.payload),
                      std::move(call.responder)};
  if (!commands_(*this, std::move(command))) {
    responder.answer(Error{core::command_not_found(name)});
  }
}

void Application::emit(std::string_view name, std::string payload_json) {
  if (WindowHost* host = host_.load()) host->deliver({}, name, payload_json);
}

void Application::emit_display_data(std::string_view name, core::DisplayData data) {
  if (WindowHost* host = host_.load()) host->deliver_display_data(name, data);
}

void Application::emit_to(std::string_view label, std::string_view event,
                          std::string payload_json) {
  // An empty label means every window to `deliver`, so passing it on would turn a targeted event
  // into a broadcast.
  if (label.empty()) return;
  if (WindowHost* host = host_.load()) host->deliver(label, event, payload_json);
}

std::string Application::version() const { return context_.identity.version.text(); }

void Application::restart() { restart_program(); }

Result<> Application::create_window(const WindowRequest& request) {
  WindowHost* host = host_.load();
  if (!host) return Error{"no window host"};
  return host->create_window(request);
}

Result<> Application::close_window(std::string_view label) {
  WindowHost* host = host_.load();
  if (!host) return Error{"no window host"};
  return host->close_window(label);
}

std::vector<std::string> Application::window_labels() const {
  WindowHost* host = host_.load();
  return host ? host->window_labels() : std::vector<std::string>{};
}

}  // namespace vellox::shell
