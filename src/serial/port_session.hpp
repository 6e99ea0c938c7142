#pragma once
// The open-ports map and the list of lost USB ports waiting to come back.
// (Placeholder shapes: the serial subsystem fills in PortSession and DisconnectedPort.)

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace vellox::serial {

// Placeholder: one open port.
struct PortSession {};

// Placeholder: a lost USB port waiting to be reopened.
struct DisconnectedPort {};

struct PortSessions {
  std::mutex mutex;  // lock order: first; before a session's port handle and log folder
  std::unordered_map<std::string, std::shared_ptr<PortSession>> sessions;  // guarded by mutex
};

struct DisconnectedPorts {
  std::mutex mutex;                     // never held with another lock of the application state
  std::vector<DisconnectedPort> ports;  // guarded by mutex; in the order added
};

}  // namespace vellox::serial
