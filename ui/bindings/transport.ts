// The page's client of the native side: two primitives, invoke and listen, carried over whichever
// front-end the page runs in.
//   - Desktop window: the script message handler `ipc`; answers and events come back through
//     `window.__velloxReceive(message)`, always as a JSON text that is parsed here (data, never code);
//     events come in batches: `{ kind: "events", events: [{ event, payload }, …] }`.
//   - Browser bridge (`vellox --serve`): one POST per call to /ipc/<command> with the launch token and
//     the window label, and one WebSocket per window on /events for the events, asked with `batch=1`:
//     each frame is an array of `{ event, payload }` in the order they were emitted.
// Either way each event of a batch reaches its listeners in order, one call per event. A page that
// falls behind on "serial-data" gets "serial-data-dropped" { port, bytes, ts } where data was dropped.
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
// The link to the program (`linkState`, `onLinkChange`): in the bridge a page outlives the program
// that served it. A call that finds nobody at the address ("Failed to fetch") or an event socket that
// closes makes the page ask the program once more; when nothing answers that either while the event
// socket is closed, the program is gone ("lost"). An answer 401 means a program answers there but not
// to this page's token (it was started again on the same port: "refused"). The event socket is tried again every second; once it opens, the link is "up" again, and
// `onEventGap` tells that events were missed while it was closed. The desktop window dies with the
// program, so its link is always "up".

import { isPlainObject } from "../common/storage";
import { showError } from "../common/windowError";
import { anything, type Decoded, type Decoder } from "./decode";

export interface EventMessage<T> {
  event: string;
  payload: T;
}

/** The payload of one event as `decoder` reads it, decoded once however many listeners share the decoder. */
type DecodeOnce = <T>(decoder: Decoder<T>) => Decoded<T>;

/** One listener: takes the payload as its decoder reads it, or gives the text that reports the refusal. */
type Listening = (decodeOnce: DecodeOnce) => string | null;

/** The listener that hands `take` what `decoder` makes of each payload; `name` is what its reports name. */
function listening<T>(name: string, decoder: Decoder<T>, take: (value: T) => void): Listening {
  return (decodeOnce) => {
    const decoded = decodeOnce(decoder);
    if (!decoded.ok) return malformedPayloadText(name, decoder.what, decoded.reason);
    take(decoded.value);
    return null;
  };
}

interface MessageHandler {
  postMessage(message: string): void;
}

interface DesktopGlobals {
  webkit?: { messageHandlers?: { ipc?: MessageHandler } };
  __VELLOX_WINDOW_LABEL__?: unknown;
  __velloxReceive?: (message: string) => void;
}

const TOKEN_KEY = "vellox_bridge_token";

function globals(): DesktopGlobals {
  return window as unknown as DesktopGlobals;
}

function desktopHandler(): MessageHandler | undefined {
  return globals().webkit?.messageHandlers?.ipc;
}

/** Which front-end carries this page's calls. */
export function transportKind(): "desktop" | "bridge" {
  return desktopHandler() ? "desktop" : "bridge";
}

function bridgeToken(): string {
  const fromAddress = new URLSearchParams(window.location.search).get("token");
  if (fromAddress) {
    try {
      sessionStorage.setItem(TOKEN_KEY, fromAddress);
    } catch {
      // storage unavailable: the address still carries the token
    }
    return fromAddress;
  }
  try {
    return sessionStorage.getItem(TOKEN_KEY) ?? "";
  } catch {
    return "";
  }
}

/**
 * The calling window's label: given by the desktop shell; in the bridge, the browser window's name for a
 * detached window (opened with its label as the name), else "main".
 */
export function windowLabel(): string {
  const given = globals().__VELLOX_WINDOW_LABEL__;
  if (typeof given === "string") return given;
  return window.name.startsWith("pane-") ? window.name : "main";
}

// --- events, shared by both front-ends ---

const handlers = new Map<string, Set<Listening>>();

/** The text the window shows for a payload of `name` that is not what its listeners take. */
function malformedPayloadText(name: string, what: string, reason: string): string {
  return `${name}: payload is not ${what}: ${reason}`;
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

function asObject(value: unknown): Record<string, unknown> | null {
  return isPlainObject(value) ? value : null;
}

function parseJson(text: string): unknown {
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

/** Dispatches one `{ event, payload }`, or each of an array of them in order. */
function dispatchEvents(value: unknown): void {
  for (const item of Array.isArray(value) ? (value as unknown[]) : [value]) {
    const message = asObject(item);
    if (message && typeof message.event === "string") dispatchEvent(message.event, message.payload);
  }
}

// --- desktop ---

interface Pending {
  resolve: (value: unknown) => void;
  reject: (reason: unknown) => void;
}

const pending = new Map<number, Pending>();
let nextCallId = 1;

function receiveFromDesktop(message: string): void {
  const parsed = asObject(parseJson(message));
  if (!parsed) return;
  if (parsed.kind === "events") {
    dispatchEvents(parsed.events);
    return;
  }
  if (parsed.kind === "event") {
    dispatchEvents(parsed);
    return;
  }
  if (parsed.kind === "reply" && typeof parsed.id === "number") {
    const call = pending.get(parsed.id);
    if (!call) return;
    pending.delete(parsed.id);
    if (parsed.ok === true) call.resolve(parsed.value);
    else call.reject(parsed.value);
  }
}

function invokeDesktop(handler: MessageHandler, command: string, args: object): Promise<unknown> {
  const id = nextCallId++;
  globals().__velloxReceive = receiveFromDesktop;
  return new Promise((resolve, reject) => {
    pending.set(id, { resolve, reject });
    try {
      handler.postMessage(JSON.stringify({ id, cmd: command, args }));
    } catch (error) {
      pending.delete(id);
      reject(String(error));
    }
  });
}

// --- the link to the program ---

export type LinkState = "up" | "lost" | "refused";

let link: LinkState = "up";
/** An event socket was open once: the page had its link to the program. */
let socketOpened = false;
const linkListeners = new Set<(state: LinkState) => void>();

function setLink(state: LinkState): void {
  if (state === link) return;
  link = state;
  for (const listener of [...linkListeners]) listener(state);
}

/** Whether the program that served this page answers it. */
export function linkState(): LinkState {
  return link;
}

/** Calls `listener` with each change of the link; returns the function that stops it. */
export function onLinkChange(listener: (state: LinkState) => void): () => void {
  linkListeners.add(listener);
  return () => linkListeners.delete(listener);
}

const gapListeners = new Set<() => void>();

/** Calls `listener` each time the event socket opens again after it closed: events were missed meanwhile. */
export function onEventGap(listener: () => void): () => void {
  gapListeners.add(listener);
  return () => gapListeners.delete(listener);
}

// --- bridge ---

function postCall(command: string, body: string): Promise<Response> {
  return fetch(`/ipc/${encodeURIComponent(command)}`, {
    method: "POST",
    headers: {
      "Content-Type": "application/json",
      "X-Vellox-Token": bridgeToken(),
      "X-Vellox-Window": windowLabel(),
    },
    body,
  });
}

async function invokeBridge(command: string, args: object): Promise<unknown> {
  let response: Response;
  try {
    response = await postCall(command, JSON.stringify(args));
  } catch (failure) {
    // A network failure, not an abort: is anybody still there? (A connection the server closed as the
    // call went out fails the same way, so one failure alone tells nothing.)
    if (failure instanceof TypeError) checkLink();
    throw failure;
  }
  if (response.status === 401) setLink("refused");
  const text = await response.text();
  let value: unknown = null;
  try {
    value = text === "" ? null : JSON.parse(text);
  } catch {
    value = text;
  }
  if (!response.ok) throw typeof value === "string" ? value : `HTTP ${response.status}`;
  return value;
}

let socket: WebSocket | null = null;
let opened: Promise<void> | null = null;
/** The event socket closed while the page listened; the next one that opens ends the gap. */
let dropped = false;

function ensureSocket(): Promise<void> {
  if (opened) return opened;
  const scheme = window.location.protocol === "https:" ? "wss" : "ws";
  const query = new URLSearchParams({ token: bridgeToken(), window: windowLabel(), batch: "1" });
  const ws = new WebSocket(`${scheme}://${window.location.host}/events?${query.toString()}`);
  socket = ws;
  ws.onmessage = (message) => {
    if (typeof message.data !== "string") return;
    dispatchEvents(parseJson(message.data));
  };
  opened = new Promise<void>((resolve) => {
    ws.onopen = () => {
      socketOpened = true;
      setLink("up");
      if (dropped) {
        dropped = false;
        for (const listener of [...gapListeners]) listener();
      }
      resolve();
    };
    ws.onerror = () => resolve();
    ws.onclose = () => {
      resolve();
      if (socket !== ws) return;
      socket = null;
      opened = null;
      // Keep listening while anyone listens: the server may only have dropped the connection.
      if (handlers.size > 0) {
        dropped = true;
        checkLink();
        setTimeout(() => void ensureSocket(), 1000);
      }
    };
  });
  return opened;
}

let checking = false;

/**
 * Asks the program whether it still answers this page (one question at a time, once the page had its
 * event link): nobody there while the event socket is closed makes the link "lost", an answer 401
 * "refused"; an answer leaves it to the event socket to bring the link up.
 */
function checkLink(): void {
  if (!socketOpened || checking) return;
  checking = true;
  postCall("plugin:app|version", "{}")
    .then(
      (response) => {
        if (response.status === 401) setLink("refused");
      },
      () => {
        if (socket?.readyState !== WebSocket.OPEN) setLink("lost");
      },
    )
    .finally(() => {
      checking = false;
    });
}

// --- the two primitives ---

/**
 * Calls a command; resolves with its JSON answer as `decoder` reads it, rejects with the rejection value
 * (a text), or with an Error naming the command when the answer is not what `decoder` takes.
 */
export async function invoke<T>(command: string, args: object, decoder: Decoder<T>): Promise<T> {
  const handler = desktopHandler();
  const answer = await (handler ? invokeDesktop(handler, command, args) : invokeBridge(command, args));
  const decoded = decoder.decode(answer);
  if (!decoded.ok) throw new Error(`${command}: answer is not ${decoder.what}: ${decoded.reason}`);
  return decoded.value;
}

let nextHandlerId = 1;

function addListening(event: string, listening: Listening): () => void {
  let set = handlers.get(event);
  if (!set) {
    set = new Set();
    handlers.set(event, set);
  }
  set.add(listening);
  return () => {
    const current = handlers.get(event);
    current?.delete(listening);
    if (current?.size === 0) handlers.delete(event);
  };
}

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
    if (desktopHandler()) globals().__velloxReceive = receiveFromDesktop;
    else await ensureSocket();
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
    if (desktopHandler()) globals().__velloxReceive = receiveFromDesktop;
    else void ensureSocket();
  }

  /** Stops delivering messages. */
  close(): void {
    this.remove();
  }

  toJSON(): number {
    return this.id;
  }
}
