#pragma once
// A vault with ports that record into it: Auto Log recordings made as the
// page makes them, ports opened with their folder and closed at the end.

#include <string>
#include <vector>

#include "port_args.hpp"
#include "vault_fixture.hpp"

namespace vellox::vault::testing {

class RecordingTest : public VaultTest {
 protected:
  void SetUp() override { open_vault(); }
  void TearDown() override {
    for (const auto& port : opened_) (void)call("close_port", {{"portName", port}});
  }
  // A new Auto Log folder for `port`, vault-relative.
  std::string new_recording(const std::string& port) {
    return ok("create_autolog_folder", {{"portName", port}, {"baudRate", 115200}});
  }
  // Opens `port` recording into `rel` from its first chunk on.
  void open_recording(const std::string& port, const std::string& rel) {
    auto args = open_port_args(port);
    args["relFolderPath"] = rel;
    ok("open_port", args);
    opened_.push_back(port);
  }
  std::vector<std::string> opened_;
};

}  // namespace vellox::vault::testing
