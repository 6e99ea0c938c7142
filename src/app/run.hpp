#pragma once
// The start of the native side.

namespace vellox::app {

// Builds the states, the command table and the shell, then runs the shell's
// event loop: the desktop window, or the browser bridge with `--serve [--port N]`.
// Does not return: the process ends inside the loop's exit path.
[[noreturn]] void run(int argc, char** argv);

}  // namespace vellox::app
