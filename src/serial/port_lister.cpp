#include "serial/port_lister.hpp"

#include <cstdlib>
#include <mutex>

namespace vellox::serial {
namespace {

std::mutex lister_mutex;
std::shared_ptr<PortLister> lister;  // guarded by lister_mutex

}  // namespace

std::vector<std::string> parse_extra_ports(std::string_view value) {
  std::vector<std::string> paths;
  while (!value.empty()) {
    const auto colon = value.find(':');
    const auto part = value.substr(0, colon);
    if (!part.empty()) paths.emplace_back(part);
    if (colon == std::string_view::npos) break;
    value.remove_prefix(colon + 1);
  }
  return paths;
}

std::shared_ptr<PortLister> current_port_lister() {
  std::lock_guard lock(lister_mutex);
  if (!lister) {
    const char* extra = std::getenv("VELLOX_EXTRA_PORTS");
    lister = make_system_port_lister(parse_extra_ports(extra != nullptr ? extra : ""));
  }
  return lister;
}

void replace_port_lister(std::shared_ptr<PortLister> replacement) {
  std::lock_guard lock(lister_mutex);
  lister = std::move(replacement);
}

}  // namespace vellox::serial
