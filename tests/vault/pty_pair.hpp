#pragma once
// A pseudo-terminal pair in raw mode for tests: the program opens the device
// path as its port, the test writes into the other end.

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace vellox::vault::testing {

class PtyPair {
 public:
  PtyPair() {
    termios raw{};
    cfmakeraw(&raw);
    char name[256] = {};
    if (::openpty(&master_, &slave_, name, &raw, nullptr) == 0) path_ = name;
  }
  ~PtyPair() {
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
  }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  [[nodiscard]] const std::string& path() const { return path_; }
  // Writes every byte into the port's input.
  bool write(std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t n = ::write(master_, bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        return false;
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

 private:
  int master_ = -1;
  int slave_ = -1;  // kept open so the port never sees a hang-up between openings
  std::string path_;
};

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
