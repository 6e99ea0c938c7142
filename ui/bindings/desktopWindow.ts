// The desktop window's front-end: a call is a message posted to the script message handler `ipc`
// (`{ id, cmd, args }`); answers and events come back through `window.__velloxReceive(message)`,
// always as a JSON text that is parsed here (data, never code): `{ kind: "reply", id, ok, value }`,
// and events in batches, `{ kind: "events", events: [{ event, payload }, …] }`. The desktop window
// dies with the program, so its link to it is always up.

import { isPlainObject, parseJson } from "../common/storage";
import { dispatchEvents } from "./eventDispatch";
import type { FrontEnd } from "./frontEnd";

interface MessageHandler {
  postMessage(message: string): void;
}

interface DesktopGlobals {
  webkit?: { messageHandlers?: { ipc?: MessageHandler } };
  __velloxReceive?: (message: string) => void;
}

function globals(): DesktopGlobals {
  return window as unknown as DesktopGlobals;
}

interface Pending {
  resolve: (value: unknown) => void;
  reject: (reason: unknown) => void;
}

const pending = new Map<number, Pending>();
let nextCallId = 1;

function receive(message: string): void {
  const parsed = parseJson(message);
  if (!isPlainObject(parsed)) return;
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

function call(handler: MessageHandler, command: string, args: object): Promise<unknown> {
  const id = nextCallId++;
  globals().__velloxReceive = receive;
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

/** The desktop window's front-end, or null when this page runs in a browser. */
export function desktopWindow(): FrontEnd | null {
  const handler = globals().webkit?.messageHandlers?.ipc;
  if (!handler) return null;
  return {
    call: (command, args) => call(handler, command, args),
    hearEvents: () => {
      globals().__velloxReceive = receive;
      return Promise.resolve();
    },
  };
}
