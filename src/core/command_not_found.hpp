#pragma once
// The rejection text of a call whose name is neither an own command nor a facility.

#include <fmt/format.h>

#include <string>
#include <string_view>

namespace vellox::core {

[[nodiscard]] inline std::string command_not_found(std::string_view name) {
  return fmt::format("Command {} not found", name);
}

}  // namespace vellox::core
