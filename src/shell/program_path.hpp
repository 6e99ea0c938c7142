#pragma once
// This program's own path and command line, recorded once at start, and the
// restart that starts it again. Restart reads the path recorded at start, so
// a program file replaced by an update starts as the new file.

#include <string>
#include <vector>

namespace vellox::shell {

// Records the running executable's path and `argv`. Call once, first thing in run().
void record_program(int argc, char** argv);

[[nodiscard]] const std::string& program_path();
[[nodiscard]] const std::vector<std::string>& program_arguments();  // argv[0] included

// Starts the program again with the same arguments, not waiting for it, and
// ends this process with status 0 without running exit handlers. A program
// that cannot be started is not reported: the process ends all the same.
[[noreturn]] void restart_program();

}  // namespace vellox::shell
