#pragma once
// A lost USB port's entry as a reader thread parks it, for tests that put one
// on the list of ports waiting to come back without losing a device.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "serial/port_session.hpp"

namespace vellox::testing {

// Waits under `key`, resuming its recording into `folder` (none: not recording); no recording lock
// held.
inline serial::DisconnectedPort waiting_port(std::string key, serial::PortSettings settings,
                                             std::optional<serial::UsbDeviceId> usb_id,
                                             std::optional<std::filesystem::path> folder,
                                             uint64_t lost_session_id,
                                             serial::Opening opening = {}) {
  auto recording = std::make_shared<serial::LogFolderSlot>();
  recording->last_folder = folder;  // as recording into a folder keeps it
  recording->folder = std::move(folder);
  return {std::move(key),  std::move(settings),  std::move(usb_id),
          lost_session_id, std::move(recording), opening};
}

}  // namespace vellox::testing
