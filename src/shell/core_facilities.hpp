#pragma once
// The shell's core facilities: event, app, path, webview and window.

#include <string>
#include <string_view>

#include "core/result.hpp"
#include "shell/facility_table.hpp"

namespace vellox::shell {

void add_core_facilities(FacilityTable& table);

// Event names are non-empty and made of ASCII letters, digits, "-", "/", ":" and "_".
[[nodiscard]] bool valid_event_name(std::string_view name);

// Window labels follow the same rule as event names.
[[nodiscard]] bool valid_window_label(std::string_view label);

// The page address of a new window when it is one of the application's own
// pages (a relative address such as "index.html#pane/COM3"); fails for an
// address with a scheme or host of its own.
[[nodiscard]] Result<std::string> own_page_address(std::string_view url);

// Joins path parts as the path facility does: an absolute part starts over.
[[nodiscard]] std::string join_paths(const std::vector<std::string>& parts);

}  // namespace vellox::shell
