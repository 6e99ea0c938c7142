import type { SerialDataPayload } from "../../bindings/records";
import type { DataBatchItem } from "./sessionTypes";

export const FLUSH_INTERVAL_MS = 33;

/** Received payloads waiting for the next fold; taken whole, in arrival order. */
export class ChunkQueue {
  private items: DataBatchItem[] = [];

  push(payload: SerialDataPayload): void {
    this.items.push({ portName: payload.port, data: payload.data, hex: payload.hex, ts: payload.ts });
  }

  get size(): number {
    return this.items.length;
  }

  take(): DataBatchItem[] {
    const taken = this.items;
    this.items = [];
    return taken;
  }
}

/** Every interval, hands a non-empty queue to `apply` in one call; returns the stop function. */
export function startFlushTimer(
  queue: ChunkQueue,
  apply: (items: DataBatchItem[]) => void,
  intervalMs = FLUSH_INTERVAL_MS,
): () => void {
  const timer = window.setInterval(() => {
    if (queue.size > 0) apply(queue.take());
  }, intervalMs);
  return () => window.clearInterval(timer);
}
