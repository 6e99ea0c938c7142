#pragma once
// The received data of one port gathered between two ticks of a connection,
// and the merging of chunks into it. Not thread-safe: one connection owns it.

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>

#include "records/serial_data_payload.hpp"

namespace vellox::ws_server {

struct PendingBatch {
  std::string data;  // the chunks' texts, one after the other
  std::string hex;   // the chunks' hex texts joined by single spaces
  uint64_t ts = 0;   // the first chunk's stamp
};

using Subscriptions = std::set<std::string>;
using PendingBatches = std::unordered_map<std::string, PendingBatch>;

// Adds `chunk` to its port's batch when the port is subscribed; drops it otherwise.
void merge_chunk(const Subscriptions& subscriptions, PendingBatches& pending,
                 const records::SerialDataPayload& chunk);

}  // namespace vellox::ws_server
