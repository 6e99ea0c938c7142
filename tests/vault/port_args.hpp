#pragma once
// Helpers of the recording tests: the arguments that open a pseudo-terminal
// as a port, and the received bytes of a read log.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/pty_pair.hpp"

namespace vellox::vault::testing {

using vellox::testing::PtyPair;

// The open_port arguments of a raw 8N1 port at 115200.
inline nlohmann::json open_port_args(const std::string& path) {
  return {{"portName", path}, {"baudRate", 115200}, {"dataBits", 8},
          {"parity", "none"}, {"stopBits", 1},      {"flowControl", "none"}};
}

// The bytes of a hex text ("68 69 0D 0A").
inline std::string bytes_of_hex(std::string_view hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 3) {
    out.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

// Every received byte of a read_log answer, in order.
inline std::string received_bytes(const nlohmann::json& entries) {
  std::string out;
  for (const auto& e : entries) {
    if (e["dir"] == "rx" && e["hex"].is_string()) out += bytes_of_hex(e["hex"].get<std::string>());
  }
  return out;
}

}  // namespace vellox::vault::testing
