// The one road of every send: what a control asks for becomes a payload, goes out through the
// bindings, and on success is echoed into the session it went to. A send the device took only part
// of (it stopped reading) echoes that part and fails with how much went out.
import { send_bytes, send_data } from "../bindings/commands";
import { errorText } from "../common/errorText";
import { formatLineCount } from "../common/format";
import { bytesToHex } from "../common/hex";
import { showError } from "../common/windowError";
import { textToBytes, textWithinBytes } from "./bytes";
import { echoSend } from "./sessionActions";
import { useActiveSessionStore } from "./store/activeSessionStore";
import { recordOf, useSessionStore } from "./store/sessionStore";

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

/**
 * What shows the first `sent` bytes of a payload: a text payload's whole characters among them
 * (without a line ending the echo did not show), bytes as their hex text; and the bytes themselves.
 */
export function sentPart(payload: Payload, echoText: string, sent: number): { text: string; written: Uint8Array } {
  const written = writtenBytes(payload).subarray(0, sent);
  if (payload.kind === "bytes") return { text: bytesToHex(written), written };
  const part = textWithinBytes(payload.data, sent);
  const text = payload.data.startsWith(echoText) ? part.slice(0, echoText.length) : part;
  return { text, written };
}

/**
 * Sends through the bindings; then, when `echo` is given, echoes `echoText`. A failure rejects,
 * unechoed; one after part of the bytes went out echoes that part and rejects with a `SendCutShort`.
 */
export async function sendPayload(key: string, payload: Payload, echoText: string, echo: Echo | null): Promise<void> {
  try {
    if (payload.kind === "bytes") await send_bytes(key, payload.bytes);
    else await send_data(key, payload.data);
  } catch (failure) {
    const cut = cutShortOf(failure);
    if (!cut) throw failure;
    if (echo) {
      const part = sentPart(payload, echoText, cut.sent);
      echo(part.text, part.written);
    }
    throw cut;
  }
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

/**
 * The macro panels' send: a macro's decoded payload to the active session while it is connected,
 * echoed as typed into the store. A failure goes to the error bar, unechoed but for the part a send
 * cut short wrote.
 */
export async function sendMacro(payload: Payload, echoText: string): Promise<void> {
  const key = useActiveSessionStore.getState().activeSessionKey;
  if (key === null || recordOf(useSessionStore.getState().sessions, key)?.status !== "connected") return;
  try {
    await sendPayload(key, payload, echoText, storeEcho(key));
  } catch (failure) {
    showError(errorText(failure));
  }
}
