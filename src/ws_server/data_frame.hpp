#pragma once
// The "data" message of a run of received chunks of one port, written in one
// pass straight from the chunks: byte for byte the message of their merged
// batch (pending_batch.hpp) as server_msg_to_json writes it, without the
// batch's copy of the texts. Pure; any thread.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "records/serial_data_payload.hpp"
#include "ws_server/outgoing_queue.hpp"

namespace vellox::ws_server {

using SharedChunk = std::shared_ptr<const records::SerialDataPayload>;

// `chunks` must not be empty; the message's `ts` is the first chunk's.
[[nodiscard]] Frame data_frame(std::string_view port, std::span<const SharedChunk> chunks);

}  // namespace vellox::ws_server
