/*
 * Holds the executable path and arguments in function-local statics and relaunches the program
 * from them. record_program() must run first, since both are empty until then.
 */
#include "shell/program_path.hpp"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "shell/spawn.hpp"

namespace vellox::shell {
namespace {

std::string& path_slot() {
  static std::string path;
  return path;
}

std::vector<std::string>& args_slot() {
  static std::vector<std::string> args;
  return args;
}

}  // namespace

void record_program(int argc, char** argv) {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    path_slot() = exe.string();
  } else if (argc > 0) {
    // Without /proc, argv[0] is made absolute against the current directory, before anything can
    // change it.
    path_slot() = std::filesystem::absolute(argv[0], ec).string();
  }
  args_slot().assign(argv, argv + argc);
}

const std::string& program_path() { return path_slot(); }
const std::vector<std::string>& program_arguments() { return args_slot(); }

void restart_program() {
  // _exit() does not flush stdio buffers, so pending output is written here.
  std::fflush(stdout);
  std::fflush(stderr);
  auto args = program_arguments();
  if (args.empty()) args.push_back(program_path());
  if (!program_path().empty()) {
    (void)spawn_program(program_path(), args, Reap::No);
  }
  _exit(0);
}

}  // namespace vellox::shell
