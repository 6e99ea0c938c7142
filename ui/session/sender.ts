// The one road of every send: what a control asks for becomes a payload, goes out through the
// bindings, and on success is echoed into the session it went to.
import { send_bytes, send_data } from "../bindings/commands";
import { parseMacroHex, textToBytes } from "./bytes";
import { useSessionStore } from "./store/sessionStore";

/** What goes out: bytes as they are, or text (written as its UTF-8 bytes). */
export type Payload = { kind: "bytes"; bytes: number[] } | { kind: "text"; data: string };

/**
 * Records a successful send: the text shown for it (the tx line) and the bytes actually written
 * (the tx raw chunk the byte views decode).
 */
export type Echo = (text: string, written: Uint8Array) => void;

/** The bytes a payload puts on the wire. */
export function writtenBytes(payload: Payload): Uint8Array {
  return payload.kind === "bytes" ? Uint8Array.from(payload.bytes) : textToBytes(payload.data);
}

/** A macro's payload in its mode ("hex" or text); null for hex that does not parse. */
export function planMacroPayload(data: string, mode: string): Payload | null {
  if (mode !== "hex") return { kind: "text", data };
  const bytes = parseMacroHex(data);
  return bytes === null ? null : { kind: "bytes", bytes };
}

/** Sends through the bindings; then, when `echo` is given, echoes `echoText`. A failure rejects, unechoed. */
export async function sendPayload(key: string, payload: Payload, echoText: string, echo: Echo | null): Promise<void> {
  if (payload.kind === "bytes") await send_bytes(key, payload.bytes);
  else await send_data(key, payload.data);
  echo?.(echoText, writtenBytes(payload));
}

/** The echo into the window's sessions store, for a sender without a pane of its own (macros). */
export function storeEcho(key: string): Echo {
  return (text, written) => useSessionStore.getState().appendTx(key, text, Date.now(), written);
}

/** Sends a macro's payload and echoes `echoText` into the store; rejects with the display text of a bad payload. */
export async function sendMacro(key: string, data: string, mode: string, echoText: string): Promise<void> {
  const payload = planMacroPayload(data, mode);
  if (payload === null) throw `Invalid hex payload: ${data}`;
  await sendPayload(key, payload, echoText, storeEcho(key));
}
