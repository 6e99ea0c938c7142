// The page's client of the native side: two primitives, invoke and listen (and a facility call's
// `Channel`), carried over whichever front-end the page runs in: the desktop window
// (`desktopWindow.ts`) or the browser bridge (`vellox --serve`, `bridge.ts`). Either way each event of
// a batch reaches its listeners in order, one call per event (`eventDispatch.ts`). A page that falls
// behind on "serial-data" gets "serial-data-dropped" { port, bytes, ts } where data was dropped.
// "serial-data" travels on these transports as { port, base64, ts } (the bytes as base64 text); its
// listeners get the `ReceivedChunk` made of it, once per event (`receivedChunk.ts`).
//
// Nothing the native side sends reaches a caller unchecked: each call and each subscription names the
// decoder of what it expects (`records.ts`). An answer that is not that rejects the call with a text
// naming the command; an event payload that is not that is shown once in the window's error line,
// with the event's name, and reaches no listener.
//
// Facility calls the shell understands ("plugin:" names), with their arguments:
//   plugin:app|version {}                              → "1.0.5"
//   plugin:path|resolve_directory { directory: "home" } → the home folder
//   plugin:path|join { paths: string[] }                → the joined path
//   plugin:webview|create_webview_window { options: { label, url, title, width, height, minWidth, minHeight } }
//   plugin:window|close { label? }                      → closes the calling (or named) window
//   plugin:event|emit { event, payload }                → sends an event to every window
//   plugin:opener|open_url { url }                      → opens an http(s), mailto or tel address
// A facility that reports progress takes a `Channel` among its arguments; its messages reach the
// channel's `onmessage` in order.
//
// The link to the program (`linkState`, `onLinkChange`, `onEventGap`): see `programLinkState.ts`.

import { bridge } from "./bridge";
import { anything, type Decoder } from "./decode";
import { desktopWindow } from "./desktopWindow";
import { addListening, listening } from "./eventDispatch";
import type { FrontEnd } from "./frontEnd";

export { windowLabel } from "./frontEnd";
export { type LinkState, linkState, onEventGap, onLinkChange } from "./programLinkState";

export interface EventMessage<T> {
  event: string;
  payload: T;
}

function frontEnd(): FrontEnd {
  return desktopWindow() ?? bridge;
}

/** Which front-end carries this page's calls. */
export function transportKind(): "desktop" | "bridge" {
  return desktopWindow() ? "desktop" : "bridge";
}

/**
 * Calls a command; resolves with its JSON answer as `decoder` reads it, rejects with the rejection value
 * (a text), or with an Error naming the command when the answer is not what `decoder` takes.
 */
export async function invoke<T>(command: string, args: object, decoder: Decoder<T>): Promise<T> {
  const answer = await frontEnd().call(command, args);
  const decoded = decoder.decode(answer);
  if (!decoded.ok) throw new Error(`${command}: answer is not ${decoder.what}: ${decoded.reason}`);
  return decoded.value;
}

let nextHandlerId = 1;

/**
 * Subscribes to a native event heard in every window, its payloads read by `decoder`; resolves with
 * the function that ends the subscription. Rejects when the shell refuses this window its event
 * subscriptions.
 */
export async function listen<T>(
  event: string,
  decoder: Decoder<T>,
  handler: (event: EventMessage<T>) => void,
): Promise<() => void> {
  const id = nextHandlerId++;
  const remove = addListening(event, listening(event, decoder, (payload) => handler({ event, payload })));
  try {
    await frontEnd().hearEvents();
    await invoke("plugin:event|listen", { event, handler: id }, anything);
  } catch (error) {
    remove();
    throw error;
  }
  return () => {
    remove();
    void invoke("plugin:event|unlisten", { event, eventId: id }, anything).catch(() => undefined);
  };
}

let nextChannelId = 1;

/**
 * A stream of messages from one facility call, passed among the call's arguments; each message is read
 * by `decoder`, and one that is not what it takes is reported, as a malformed event payload is.
 */
export class Channel<T> {
  readonly id: number;
  onmessage: (message: T) => void = () => undefined;
  private readonly remove: () => void;

  /** `name` names the channel in a report of a malformed message: the facility call it serves. */
  constructor(name: string, decoder: Decoder<T>, onmessage?: (message: T) => void) {
    this.id = nextChannelId++;
    if (onmessage) this.onmessage = onmessage;
    this.remove = addListening(
      `vellox-channel:${this.id}`,
      listening(name, decoder, (message) => this.onmessage(message)),
    );
    void frontEnd().hearEvents();
  }

  /** Stops delivering messages. */
  close(): void {
    this.remove();
  }

  toJSON(): number {
    return this.id;
  }
}
