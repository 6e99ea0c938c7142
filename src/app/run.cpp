/*
 * Starts the program: it parses the options, creates the shared state, builds the facility and
 * command tables, and joins them in the application before running the bridge or the desktop. The
 * command door ties the pages to the table and the state; the setup hook and the exit handler work
 * on copies of that same state.
 */
#include "app/run.hpp"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_state.hpp"
#include "app/command_table.hpp"
#include "app/dispatcher.hpp"
#include "app/facilities.hpp"
#include "app/lifecycle.hpp"
#include "shell/application.hpp"
#include "shell/asset_table.hpp"
#include "shell/bridge.hpp"
#include "shell/desktop.hpp"
#include "shell/program_path.hpp"
#include "shell/shell_config.hpp"
#include "vault/vault_state.hpp"

namespace vellox::app {
namespace {

struct LaunchOptions {
  bool serve = false;
  uint16_t port = 0;
};

[[noreturn]] void usage(const char* problem) {
  std::fprintf(stderr, "vellox: %s\nusage: vellox [--serve [--port N]]\n", problem);
  std::exit(2);
}

LaunchOptions parse_options(int argc, char** argv) {
  LaunchOptions options;
  // Kept as text and checked after the loop, so --port may come before --serve; if it is repeated,
  // the last one counts.
  std::optional<std::string> port;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--serve") {
      options.serve = true;
    } else if (arg == "--port" && i + 1 < argc) {
      port = argv[++i];
    } else if (arg.starts_with("--port=")) {
      port = std::string(arg.substr(7));
    } else {
      usage(("unknown argument " + std::string(arg)).c_str());
    }
  }
  if (port) {
    if (!options.serve) usage("--port needs --serve");
    char* end = nullptr;
    const unsigned long n = std::strtoul(port->c_str(), &end, 10);
    // The empty test is needed because strtoul reads "" as 0 with nothing left over. "80x" fails
    // on the leftover x, and 70000 on the range, before the cast to 16 bits could turn it into
    // 4464.
    if (port->empty() || *end != '\0' || n > 65535) usage("--port takes a number from 0 to 65535");
    options.port = static_cast<uint16_t>(n);
  }
  return options;
}

std::string home_dir() {
  // HOME may be unset, and a std::string must not be built from a null pointer.
  const char* home = std::getenv("HOME");
  return home ? home : "";
}

}  // namespace

void run(int argc, char** argv) {
  shell::record_program(argc, argv);
  const LaunchOptions options = parse_options(argc, argv);

  AppState state = AppState::create();
  // Copies share every part, so the sessions that commands open are the same ones the reconnect
  // task sees and the exit handler stops.
  AppState reconnect_copy = state;
  AppState server_copy = state;
  AppState exit_copy = state;

  // Facilities register in order: the updater, the opener, then the core's own.
  shell::FacilityTable facilities = build_facility_table();
  static vault::VaultState vault;  // empty until init_vault; lives as long as the process
  static const CommandTable commands = build_command_table();

  shell::Context context =
      shell::build_context_on_thread(shell::AssetTable(shell::embedded_assets()));
  // Static like the vault and the table, and built after them, so it is destroyed before the
  // objects its door refers to. It also lets the setup hook name `app` without capturing it.
  static shell::Application app(std::move(context), command_door(commands, state, vault),
                                std::move(facilities), home_dir());
  // The hook moves its captured copies out, so it can serve one run only; that is also why the
  // lambda is mutable.
  app.set_setup_hook([reconnect_copy, server_copy]() mutable {
    setup_hook(app, std::move(reconnect_copy), std::move(server_copy));
  });
  const RunEventHandler run_event_handler(exit_copy.port_sessions);
  const auto on_exit = [&run_event_handler] { run_event_handler(RunEvent::Exit); };

  if (options.serve) shell::run_bridge(app, shell::BridgeOptions{options.port}, on_exit);
  shell::run_desktop(app, on_exit);
}

}  // namespace vellox::app
