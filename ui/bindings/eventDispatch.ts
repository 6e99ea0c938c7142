// The events of this page, whichever front-end carries them: who listens to which event, and each
// event handed to its listeners, its payload checked once by their decoder. A payload that is not what
// the listeners take is shown once in the window's error line, with the event's name, and reaches none
// of them.

import { isPlainObject } from "../common/storage";
import { showError } from "../common/windowError";
import type { Decoded, Decoder } from "./decode";

/** The payload of one event as `decoder` reads it, decoded once however many listeners share the decoder. */
type DecodeOnce = <T>(decoder: Decoder<T>) => Decoded<T>;

/** One listener: takes the payload as its decoder reads it, or gives the text that reports the refusal. */
export type Listening = (decodeOnce: DecodeOnce) => string | null;

const handlers = new Map<string, Set<Listening>>();

/** The text the window shows for a payload of `name` that is not what its listeners take. */
function malformedPayloadText(name: string, what: string, reason: string): string {
  return `${name}: payload is not ${what}: ${reason}`;
}

/** The listener that hands `take` what `decoder` makes of each payload; `name` is what its reports name. */
export function listening<T>(name: string, decoder: Decoder<T>, take: (value: T) => void): Listening {
  return (decodeOnce) => {
    const decoded = decodeOnce(decoder);
    if (!decoded.ok) return malformedPayloadText(name, decoder.what, decoded.reason);
    take(decoded.value);
    return null;
  };
}

/** Adds a listener of `event`; returns the function that removes it. */
export function addListening(event: string, listener: Listening): () => void {
  let set = handlers.get(event);
  if (!set) {
    set = new Set();
    handlers.set(event, set);
  }
  set.add(listener);
  return () => {
    const current = handlers.get(event);
    current?.delete(listener);
    if (current?.size === 0) handlers.delete(event);
  };
}

/** Whether anything on this page listens to an event (or a channel). */
export function hasListeners(): boolean {
  return handlers.size > 0;
}

/**
 * Hands the payload to each listener of `name`, decoded once per decoder (every subscription of one
 * event shares its decoder, so once per event); a payload that does not decode is reported once and
 * reaches none of the listeners of that decoder.
 */
function dispatchEvent(name: string, payload: unknown): void {
  const listeners = handlers.get(name);
  if (!listeners || listeners.size === 0) return;
  // The last decoder's result: the listeners of one event share one decoder.
  let lastDecoder: Decoder<unknown> | null = null;
  let lastDecoded: Decoded<unknown> | null = null;
  const decodeOnce: DecodeOnce = <T>(decoder: Decoder<T>) => {
    if (decoder !== lastDecoder || lastDecoded === null) {
      lastDecoder = decoder;
      lastDecoded = decoder.decode(payload);
    }
    // Made by this very decoder, so of its type.
    return lastDecoded as Decoded<T>;
  };
  let report: string | null = null;
  for (const listener of [...listeners]) {
    const refused = listener(decodeOnce);
    report ??= refused;
  }
  if (report !== null) showError(report);
}

/** Dispatches one `{ event, payload }`, or each of an array of them in order; anything else is ignored. */
export function dispatchEvents(value: unknown): void {
  for (const item of Array.isArray(value) ? (value as unknown[]) : [value]) {
    if (isPlainObject(item) && typeof item.event === "string") dispatchEvent(item.event, item.payload);
  }
}
