#pragma once
// A FIFO (named pipe) made where a file is expected, and the wake of a call
// that waits on it: a call that opened it for reading waits for a writer, one
// that reads from it waits for data, one that writes to it waits for a
// reader to drain it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "core/unique_fd.hpp"

namespace vellox::testing {

inline void make_fifo(const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
  if (::mkfifo(path.c_str(), 0644) != 0) throw std::runtime_error("mkfifo failed");
}

// Gives a call stuck on the FIFO at `path` what it waits for: a writer that
// sends a little and leaves (so a reader sees the end), and a reader that
// drains what is waiting in it.
inline void wake_fifo(const std::filesystem::path& path) {
  if (UniqueFd writer(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)); writer) {
    const std::string filler(4096, '\n');
    [[maybe_unused]] const auto n = ::write(writer.get(), filler.data(), filler.size());
  }
  if (UniqueFd reader(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)); reader) {
    char buffer[65536];
    while (::read(reader.get(), buffer, sizeof buffer) > 0) {
    }
  }
}

}  // namespace vellox::testing
