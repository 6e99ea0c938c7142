// Minimal client of the loopback bridge: one POST per call, one WebSocket per window for events.
// The token comes from the page address (?token=) and is kept in sessionStorage so that a reload
// or an address without it (a detached window's fragment change) still finds it.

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

/** The calling window's label: the browser window's name for a detached window, else "main". */
export function windowLabel(): string {
  return window.name.startsWith("pane-") ? window.name : "main";
}

export async function invoke<T>(command: string, args: object = {}): Promise<T> {
  const response = await fetch(`/ipc/${encodeURIComponent(command)}`, {
    method: "POST",
    headers: {
      "Content-Type": "application/json",
      "X-Vellox-Token": bridgeToken(),
      "X-Vellox-Window": windowLabel(),
    },
    body: JSON.stringify(args),
  });
  const text = await response.text();
  let value: unknown = null;
  try {
    value = text === "" ? null : JSON.parse(text);
  } catch {
    value = text;
  }
  if (!response.ok) throw typeof value === "string" ? value : `HTTP ${response.status}`;
  return value as T;
}

export interface EventMessage<T> {
  event: string;
  payload: T;
}

type Handler = (event: EventMessage<unknown>) => void;

const handlers = new Map<string, Set<Handler>>();
let socket: WebSocket | null = null;
let opened: Promise<void> | null = null;

function ensureSocket(): Promise<void> {
  if (opened) return opened;
  const scheme = window.location.protocol === "https:" ? "wss" : "ws";
  const query = new URLSearchParams({ token: bridgeToken(), window: windowLabel() });
  const ws = new WebSocket(`${scheme}://${window.location.host}/events?${query.toString()}`);
  socket = ws;
  ws.onmessage = (message) => {
    if (typeof message.data !== "string") return;
    let parsed: unknown;
    try {
      parsed = JSON.parse(message.data);
    } catch {
      return;
    }
    if (typeof parsed !== "object" || parsed === null) return;
    const name = (parsed as { event?: unknown }).event;
    if (typeof name !== "string") return;
    const payload = (parsed as { payload?: unknown }).payload;
    for (const handler of handlers.get(name) ?? []) handler({ event: name, payload });
  };
  opened = new Promise<void>((resolve) => {
    ws.onopen = () => resolve();
    ws.onerror = () => resolve();
    ws.onclose = () => {
      resolve();
      if (socket === ws) {
        socket = null;
        opened = null;
      }
    };
  });
  return opened;
}

export async function listen<T>(event: string, handler: (event: EventMessage<T>) => void): Promise<() => void> {
  const wrapped = handler as Handler;
  let set = handlers.get(event);
  if (!set) {
    set = new Set();
    handlers.set(event, set);
  }
  set.add(wrapped);
  await ensureSocket();
  return () => {
    handlers.get(event)?.delete(wrapped);
  };
}
