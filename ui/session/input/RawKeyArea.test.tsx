// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { SessionPane, type SessionPaneProps } from "../pane/SessionPane";
import { newLiveRecord } from "../store/sessionStore";
import type { SessionRecord, SessionStatus } from "../store/sessionTypes";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const page = window as unknown as {
  webkit?: { messageHandlers: { ipc: { postMessage: (message: string) => void } } };
  __velloxReceive?: (message: string) => void;
};

/** The desktop window's native side, in memory: every `send_bytes` it got; it fails them when told to. */
function installNative() {
  const native = { sent: [] as number[][], fail: false };
  page.webkit = {
    messageHandlers: {
      ipc: {
        postMessage(message) {
          const { id, cmd, args } = JSON.parse(message) as { id: number; cmd: string; args: { bytes?: number[] } };
          if (cmd === "send_bytes") native.sent.push(args.bytes ?? []);
          const ok = !(cmd === "send_bytes" && native.fail);
          queueMicrotask(() => page.__velloxReceive?.(JSON.stringify({ kind: "reply", id, ok, value: ok ? null : "write failed" })));
        },
      },
    },
  };
  return native;
}

let container: HTMLDivElement;
let root: Root;
let native: ReturnType<typeof installNative>;
let echoed: Array<[string, string, number[]]>;

function session(status: SessionStatus): SessionRecord {
  const record = newLiveRecord("/dev/ttyUSB0", { baudRate: 115200, dataBits: 8, parity: "none", stopBits: 1, flowControl: "none" }, 1);
  return { ...record, status };
}

function render(status: SessionStatus) {
  const record = session(status);
  const props: SessionPaneProps = {
    paneId: "main-pane",
    sessionKey: record.portName,
    session: record,
    rawChunks: [],
    sessionFolderPath: null,
    isLogging: false,
    lastLoggingFolder: null,
    onClearBuffer: () => {},
    onAppendTx: (key, text, _ts, written) => echoed.push([key, text, Array.from(written)]),
    onError: () => {},
    onStartLogging: () => {},
    onStopLogging: () => {},
    showNotes: false,
    showComments: false,
    onNotesToggle: () => {},
    onCommentsToggle: () => {},
  };
  act(() => root.render(<SessionPane {...props} />));
}

const button = (label: string) =>
  [...container.querySelectorAll("button")].find((b) => b.textContent?.includes(label)) as HTMLButtonElement;
const area = () => container.querySelector<HTMLElement>("[data-raw-area]");
const echoBar = () => container.querySelector("[data-testid=raw-echo]")?.textContent;

// jsdom lays out nothing, so the pane is narrow and offers the input mode in its options menu.
function chooseMode(label: "Line" | "Raw") {
  act(() => container.querySelector<HTMLButtonElement>('button[title="Pane options"]')?.click());
  act(() => [...container.querySelectorAll("button")].find((b) => b.textContent === label)?.click());
}

/** Presses a key on the raw area; whether its normal effect was prevented. */
async function press(key: string, modifiers: { ctrlKey?: boolean } = {}): Promise<boolean> {
  const event = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...modifiers });
  act(() => {
    area()?.dispatchEvent(event);
  });
  await act(() => new Promise((resolve) => setTimeout(resolve, 0)));
  return event.defaultPrevented;
}

beforeEach(() => {
  native = installNative();
  echoed = [];
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
  delete page.webkit;
});

describe("raw key mode in the console", () => {
  it("sends every key at once and echoes the typed line at Enter, even when a send fails", async () => {
    render("connected");
    chooseMode("Raw");
    expect(container.querySelector(".vx-raw-banner")?.textContent).toBe("RAWEvery keystroke is now sent immediately as a byte");
    expect(container.querySelector('input[aria-label="Send to device"]')).toBeNull();

    for (const key of ["a", "b", "Backspace"]) expect(await press(key)).toBe(true);
    native.fail = true;
    expect(await press("c")).toBe(true);
    expect(echoBar()).toBe("RAWac↵ to echo");
    native.fail = false;
    await press("Enter");
    expect(await press("c", { ctrlKey: true })).toBe(true);
    expect(native.sent).toEqual([[0x61], [0x62], [0x7f], [0x63], [0x0a], [3]]);
    // The line's chunk holds what reached the port: the failed "c" is not in it, the DEL and LF are.
    expect(echoed).toEqual([["/dev/ttyUSB0", "ac", [0x61, 0x62, 0x7f, 0x0a]]]);
  });

  it("empties the echo when a mode is chosen again", async () => {
    render("connected");
    chooseMode("Raw");
    await press("x");
    expect(echoBar()).toBe("RAWx↵ to echo");
    chooseMode("Raw");
    expect(echoBar()).toBe("RAWclick to focus");
    await press("Enter");
    expect(echoed).toEqual([]);
    await press("y");
    await press("Enter");
    expect(echoed).toEqual([["/dev/ttyUSB0", "y", [0x79, 0x0a]]]);
  });

  it("leaves keys with nothing to send, and every key of a session that is not connected, to their normal effect", async () => {
    render("connected");
    chooseMode("Raw");
    expect(await press("F12")).toBe(false);
    expect(await press("1", { ctrlKey: true })).toBe(false);
    render("waiting");
    expect(await press("a")).toBe(false);
    expect(await press("Enter")).toBe(false);
    expect(native.sent).toEqual([]);
    expect(echoed).toEqual([]);
  });

  it("stops acting in the split view and in line mode", () => {
    render("connected");
    chooseMode("Raw");
    expect(area()).not.toBeNull();
    act(() => button("Split").click());
    expect(area()).toBeNull();
    act(() => button("Split").click());
    expect(area()).not.toBeNull();
    chooseMode("Line");
    expect(area()).toBeNull();
    expect(container.querySelector('input[aria-label="Send to device"]')).not.toBeNull();
  });
});
