#pragma once
// The operating system's display text of an errno value ("Device or resource busy").

#include <cstring>
#include <string>

namespace vellox::serial {

// Thread-safe, unlike std::strerror.
[[nodiscard]] inline std::string system_error_text(int err) {
  char buffer[256];
  // g++ defines _GNU_SOURCE, which selects the strerror_r that returns the text.
  return ::strerror_r(err, buffer, sizeof buffer);
}

}  // namespace vellox::serial
