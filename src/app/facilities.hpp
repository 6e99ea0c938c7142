#pragma once
// The program's facilities: event, app, path, webview, window, opener and the updater.

#include "shell/facility_table.hpp"

namespace vellox::app {

[[nodiscard]] shell::FacilityTable build_facility_table();

}  // namespace vellox::app
