// The browser bridge's front-end (`vellox --serve`): one POST per call to /ipc/<command> with the
// launch token and the window label, and one WebSocket per window on /events for the events, asked
// with `batch=1`: each frame is an array of `{ event, payload }` in the order they were emitted.
//
// A page here outlives the program that served it. A call that finds nobody at the address ("Failed to
// fetch") or an event socket that closes makes the page ask the program once more; when nothing
// answers that either while the event socket is closed, the program is gone ("lost"). An answer 401
// means a program answers there but not to this page's token (it was started again on the same port:
// "refused"). The event socket is tried again every second; once it opens, the link is "up" again,
// and the event gap is reported (`programLinkState.ts`).

import { parseJson } from "../common/storage";
import { dispatchEvents, hasListeners } from "./eventDispatch";
import { type FrontEnd, windowLabel } from "./frontEnd";
import { reportEventGap, setLink } from "./programLinkState";

const TOKEN_KEY = "vellox_bridge_token";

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

async function call(command: string, args: object): Promise<unknown> {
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
/** An event socket was open once: the page had its link to the program. */
let socketOpened = false;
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
        reportEventGap();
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
      if (hasListeners()) {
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

/** The bridge's front-end. */
export const bridge: FrontEnd = { call, hearEvents: ensureSocket };
