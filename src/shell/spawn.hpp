#pragma once
// Starting other programs: the system's handler for a URL or folder
// (xdg-open) and this program itself on restart. Always from an argument
// vector, never through a shell; the child inherits no descriptor beyond
// standard input, output and error.

#include <string>
#include <vector>

#include "core/result.hpp"

namespace vellox::shell {

enum class Reap { Yes, No };

// Starts `program` (searched on PATH when it has no "/") with `args` (args[0]
// is the program's name as it sees it). With Reap::Yes a detached thread
// waits for the child so that it never lingers as a zombie. Fails with the
// system's reason when the program cannot be started.
Result<> spawn_program(const std::string& program, const std::vector<std::string>& args, Reap reap);

// Keeps the environment variable `name`, which this process set for its own
// use (its web engine's tuning), from every program it starts from now on.
void keep_from_children(std::string name);

// Opens `target` (a URL or a folder path) with the desktop's default handler: `xdg-open <target>`.
Result<> open_with_system_handler(const std::string& target);

}  // namespace vellox::shell
