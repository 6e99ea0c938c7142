#pragma once
// Hands an address or a folder to the desktop's default handler (xdg-open on
// Linux). The handler runs detached: it gets the target as its one argument
// (no shell), inherits standard input, output and error but no other open
// descriptor, and is reaped in the background. Any thread.

#include <string>

#include "core/result.hpp"

namespace vellox::notice {

// Starts the default handler for `target` without waiting for it. Fails only
// when the program cannot be started, with the system's description of why.
[[nodiscard]] Result<> open_in_system_handler(const std::string& target);

}  // namespace vellox::notice
