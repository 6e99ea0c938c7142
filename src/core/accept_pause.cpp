/*
 * Tells a shortage of descriptors or memory from other accept errors, and limits how often such
 * errors are written.
 */
#include "core/accept_pause.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>

namespace vellox::core {

bool is_resource_shortage(const boost::system::error_code& ec) {
  if (ec.category() != boost::system::system_category()) return false;
  const int code = ec.value();
  return code == EMFILE || code == ENFILE || code == ENOBUFS || code == ENOMEM;
}

void AcceptErrorLog::report(const boost::system::error_code& ec) {
  const auto now = std::chrono::steady_clock::now();
  // Failures at 0.0, 0.2 and 0.5 s write one line; the next at 1.1 s adds "(and 2 more since the
  // last report)".
  if (written_ && now - last_ < std::chrono::seconds(1)) {
    ++quiet_;
    return;
  }
  std::string line = fmt::format("{}accept error: {}", prefix_, ec.message());
  if (quiet_ > 0) line += fmt::format(" (and {} more since the last report)", quiet_);
  std::fputs((line + "\n").c_str(), stderr);
  written_ = true;
  last_ = now;
  quiet_ = 0;
}

}  // namespace vellox::core
