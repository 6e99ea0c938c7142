// "serial-data" as listeners get it: the record (`data` and `hex`) or the cheaper form our own transports
// carry (`base64`), turned into one `ReceivedChunk`, once per event.
import { decodeBase64 } from "../common/base64";
import { decodeHex } from "../common/hex";
import { type Decoder, mismatch } from "./decode";
import { type ReceivedChunk, serialDataBytesPayload, serialDataPayload } from "./records";

// As the native side decodes a chunk: each ill-formed sequence becomes one U+FFFD, and a leading byte
// order mark is kept as a character.
const utf8 = new TextDecoder("utf-8", { ignoreBOM: true });

/** Received bytes as the native side decodes them into a chunk's `data`. */
export function decodeReceived(bytes: Uint8Array): string {
  return utf8.decode(bytes);
}

const WHAT = "a received chunk";

/** The chunk an event payload carries, in either form; bytes the text does not spell refuse it. */
export const receivedChunk: Decoder<ReceivedChunk> = {
  what: WHAT,
  decode(payload) {
    if (typeof payload !== "object" || payload === null) return mismatch(payload, WHAT);
    if ("base64" in payload) {
      const form = serialDataBytesPayload.decode(payload);
      if (!form.ok) return form;
      const { base64, ...rest } = form.value;
      const bytes = decodeBase64(base64);
      if (bytes === null) return { ok: false, reason: "base64 is not base64 text" };
      return { ok: true, value: { ...rest, data: decodeReceived(bytes), bytes } };
    }
    const form = serialDataPayload.decode(payload);
    if (!form.ok) return form;
    const { hex, ...rest } = form.value;
    const bytes = decodeHex(hex);
    if (!bytes.ok) return { ok: false, reason: `hex: ${bytes.reason}` };
    return { ok: true, value: { ...rest, bytes: bytes.bytes } };
  },
};
