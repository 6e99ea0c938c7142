// "serial-data" as listeners get it: the record (`data` and `hex`) or the cheaper form our own transports
// carry (`base64`), turned into one `ReceivedChunk`, once per event.
import { decodeBase64 } from "../common/base64";
import { decodeHex } from "../common/hex";
import type { ReceivedChunk } from "./records";

const NO_BYTES = new Uint8Array(0);

// As the native side decodes a chunk: each ill-formed sequence becomes one U+FFFD, and a leading byte
// order mark is kept as a character.
const utf8 = new TextDecoder("utf-8", { ignoreBOM: true });

function field<T>(payload: Record<string, unknown>, key: string, kind: "string" | "number", empty: T): T {
  const value = payload[key];
  return typeof value === kind ? (value as T) : empty;
}

/** The chunk an event payload carries; a text the native side would never send gives no bytes. */
export function receivedChunk(payload: unknown): ReceivedChunk {
  const record = typeof payload === "object" && payload !== null ? (payload as Record<string, unknown>) : {};
  const port = field(record, "port", "string", "");
  const ts = field(record, "ts", "number", 0);
  if (typeof record.base64 === "string") {
    const bytes = decodeBase64(record.base64) ?? NO_BYTES;
    return { port, data: utf8.decode(bytes), bytes, ts };
  }
  const decoded = decodeHex(field(record, "hex", "string", ""));
  return { port, data: field(record, "data", "string", ""), bytes: decoded.ok ? decoded.bytes : NO_BYTES, ts };
}
