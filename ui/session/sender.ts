// The one road of every send: what a control asks for becomes a payload, goes out through the
// bindings, and on success is echoed into the session it went to.
import { send_bytes, send_data } from "../bindings/commands";
import { textToBytes } from "./bytes";
import { echoSend } from "./sessionActions";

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

/** Sends through the bindings; then, when `echo` is given, echoes `echoText`. A failure rejects, unechoed. */
export async function sendPayload(key: string, payload: Payload, echoText: string, echo: Echo | null): Promise<void> {
  if (payload.kind === "bytes") await send_bytes(key, payload.bytes);
  else await send_data(key, payload.data);
  echo?.(echoText, writtenBytes(payload));
}

/** Runs a send once every send handed to it before was answered, and answers as that send does. */
export type SendInOrder = <T>(send: () => Promise<T>) => Promise<T>;

/**
 * One queue of sends that must reach the port as they were asked for, such as typed keys: two calls
 * in flight may reach the port in either order, so each starts only once the one before it was
 * answered, whether it succeeded or failed.
 */
export function sendsInOrder(): SendInOrder {
  let last: Promise<unknown> = Promise.resolve();
  return (send) => {
    const next = last.then(send);
    last = next.catch(() => undefined);
    return next;
  };
}

/** The echo into the window's sessions store, for a sender without a pane of its own (macros). */
export function storeEcho(key: string): Echo {
  return (text, written) => echoSend(key, text, written);
}

/** Sends a macro's decoded payload and echoes the payload as typed into the store. A failure rejects, unechoed. */
export async function sendMacro(key: string, payload: Payload, echoText: string): Promise<void> {
  await sendPayload(key, payload, echoText, storeEcho(key));
}
