/*
 * Folds a chunk into its port's batch, which the first chunk creates and stamps; later chunks only
 * append their texts.
 */
#include "ws_server/pending_batch.hpp"

namespace vellox::ws_server {

void merge_chunk(const Subscriptions& subscriptions, PendingBatches& pending,
                 const records::SerialDataPayload& chunk) {
  if (!subscriptions.contains(chunk.port)) return;
  auto [it, fresh] = pending.try_emplace(chunk.port);
  PendingBatch& batch = it->second;
  if (fresh) batch.ts = chunk.ts;
  batch.data += chunk.data;
  // No space is added next to an empty hex text.
  if (!batch.hex.empty() && !chunk.hex.empty()) batch.hex += ' ';
  batch.hex += chunk.hex;
}

}  // namespace vellox::ws_server
