#pragma once
// The shell configuration (config/vellox.json, embedded at build time) and the
// application context built from it once at start-up: identity, the main
// window, the updater settings, the asset table, the window icon and the
// access list. Built on its own thread, then moved to the event-loop thread
// and read-only from there on.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "shell/access_list.hpp"
#include "shell/asset_table.hpp"

namespace vellox::shell {

// The configuration text the build embedded.
[[nodiscard]] std::string_view embedded_shell_config();

struct SemanticVersion {
  uint64_t major = 0;
  uint64_t minor = 0;
  uint64_t patch = 0;
  std::string pre_release;  // after "-", empty when none
  std::string build;        // after "+", empty when none

  // Parses "1.0.5", "1.2.3-beta.1+build"; fails on anything else.
  [[nodiscard]] static Result<SemanticVersion> parse(std::string_view text);
  [[nodiscard]] std::string text() const;
};

// A window: the main window of the configuration, or one a page asks for.
struct WindowConfig {
  std::string label;
  std::string url;
  std::string title;
  double width = 800;
  double height = 600;
  double min_width = 0;
  double min_height = 0;
  bool drag_drop_enabled = true;
};

struct UpdaterSettings {
  std::vector<std::string> endpoints;
  std::string pubkey;  // Base64 of the two-line public-key file
};

struct AppIdentity {
  std::string name;
  SemanticVersion version;
  std::string authors;
  std::string description;
  std::string short_name;
};

struct ShellConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<WindowConfig> windows;
  std::string frontend_dist;
  std::string dev_url;
  std::vector<std::string> bundle_icons;
  UpdaterSettings updater;
};

// Reads the configuration text; fails with the reason when a key is missing or malformed.
[[nodiscard]] Result<ShellConfig> parse_shell_config(std::string_view text);

inline constexpr int kWindowIconSize = 32;
using WindowIcon = std::array<uint8_t, kWindowIconSize * kWindowIconSize * 4>;  // RGBA

struct Context {
  ShellConfig config;
  AssetTable assets;
  AppIdentity identity;
  std::shared_ptr<const AccessList> access_list;
  WindowIcon icon;
};

// Builds the context from the embedded configuration and asset table.
[[nodiscard]] Result<Context> generated_context(AssetTable assets);

// Builds the context on a thread with an 8 MiB stack and waits for it. A
// thread that cannot be created is fatal ("unable to create thread with 8MiB
// stack"), and so is a context that cannot be built; both end the process with status 101.
[[nodiscard]] Context build_context_on_thread(AssetTable assets);

// The updater settings with the environment's overrides (VELLOX_UPDATE_ENDPOINT,
// VELLOX_UPDATE_PUBKEY) applied.
[[nodiscard]] UpdaterSettings updater_settings(const ShellConfig& config);

}  // namespace vellox::shell
