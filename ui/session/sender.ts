// The one road of every send: what a control asks for becomes a payload and goes out through the
// bindings. What went out reaches every window's lines from the native side ("serial-sent"), in its
// place among the received data, as the recording holds it. A send the device took only part of (it
// stopped reading) fails with how much went out.
import { send_bytes, send_data } from "../bindings/commands";
import { errorText } from "../common/errorText";
import { formatLineCount } from "../common/format";
import { showError } from "../common/windowError";
import { textToBytes } from "./bytes";
import { useActiveSessionStore } from "./store/activeSessionStore";
import { recordOf, useSessionStore } from "./store/sessionStore";

/** What goes out: bytes as they are, or text (written as its UTF-8 bytes). */
export type Payload = { kind: "bytes"; bytes: number[] } | { kind: "text"; data: string };

/** The bytes a payload puts on the wire. */
export function writtenBytes(payload: Payload): Uint8Array {
  return payload.kind === "bytes" ? Uint8Array.from(payload.bytes) : textToBytes(payload.data);
}

// The native side's text of a write that stopped part-way: its reason, then the count in brackets.
const CUT_SHORT = /^(.*) \((\d+) of (\d+) bytes sent\)$/s;
const TIMED_OUT = "Write timed out";

/** A send the device took only the first `sent` of `total` bytes of; its message says so. */
export class SendCutShort extends Error {
  constructor(
    readonly reason: string,
    readonly sent: number,
    readonly total: number,
  ) {
    const count = `${formatLineCount(sent)} of ${formatLineCount(total)} bytes sent`;
    super(reason === TIMED_OUT ? `Send timed out: ${count}` : `Send failed (${reason}): ${count}`);
    this.name = "SendCutShort";
  }
}

/** The send failure a rejection describes: a `SendCutShort` when part of the bytes went out, else null. */
export function cutShortOf(failure: unknown): SendCutShort | null {
  const match = CUT_SHORT.exec(errorText(failure));
  if (!match) return null;
  const sent = Number(match[2]);
  return sent > 0 ? new SendCutShort(match[1] ?? "", sent, Number(match[3])) : null;
}

/** Sends through the bindings. A failure rejects; one after part of the bytes went out with a `SendCutShort`. */
export async function sendPayload(key: string, payload: Payload): Promise<void> {
  try {
    if (payload.kind === "bytes") await send_bytes(key, payload.bytes);
    else await send_data(key, payload.data);
  } catch (failure) {
    throw cutShortOf(failure) ?? failure;
  }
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

/**
 * The macro panels' send: a macro's decoded payload to the active session while it is connected. A
 * failure goes to the error bar.
 */
export async function sendMacro(payload: Payload): Promise<void> {
  const key = useActiveSessionStore.getState().activeSessionKey;
  if (key === null || recordOf(useSessionStore.getState().sessions, key)?.status !== "connected") return;
  try {
    await sendPayload(key, payload);
  } catch (failure) {
    showError(errorText(failure));
  }
}
