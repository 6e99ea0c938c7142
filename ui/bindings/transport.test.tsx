// The transport between the page and a native side that sends what it should not: the desktop window's
// script message handler, answered here in memory, and the bridge's fetch for a call. The window's error
// line is drawn as the window draws it.
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { showError, useWindowError } from "../common/windowError";
import { useViewRoot } from "../session/views/byteViewTestKit";
import { useSessionStore } from "../session/store/sessionStore";
import { ErrorBar } from "../shell/ErrorBar";
import { refreshPorts } from "../shell/connectionControls";
import { list_ports, read_notes, updater_download_and_install } from "./commands";
import { on_serial_error, on_vault_changed } from "./events";
import type { DownloadEvent, SerialErrorPayload } from "./records";

const page = window as unknown as {
  webkit?: { messageHandlers: { ipc: { postMessage: (message: string) => void } } };
  __velloxReceive?: (message: string) => void;
};

/** What the native side answers each command with; a command not named answers null. */
const answers = new Map<string, { ok: boolean; value: unknown }>();
/** The channel id the last call passed as its `onEvent`. */
let lastChannel = 0;

const view = useViewRoot();

beforeEach(() => {
  answers.clear();
  showError(null);
  useSessionStore.setState({ availablePorts: [] });
  page.webkit = {
    messageHandlers: {
      ipc: {
        postMessage(message) {
          const { id, cmd, args } = JSON.parse(message) as { id: number; cmd: string; args: { onEvent?: number } };
          if (typeof args.onEvent === "number") lastChannel = args.onEvent;
          const { ok, value } = answers.get(cmd) ?? { ok: true, value: null };
          queueMicrotask(() => page.__velloxReceive?.(JSON.stringify({ kind: "reply", id, ok, value })));
        },
      },
    },
  };
  view.render(<ErrorBar />);
});

afterEach(() => {
  delete page.webkit;
  vi.unstubAllGlobals();
});

const shown = () => view.container.querySelector(".vx-error-text")?.textContent ?? null;

function emit(event: string, payload: unknown): void {
  act(() => page.__velloxReceive?.(JSON.stringify({ kind: "events", events: [{ event, payload }] })));
}

describe("a command's answer", () => {
  it("that is not what the command answers rejects the call, and the window shows it with the command's name", async () => {
    answers.set("list_ports", { ok: true, value: [{ name: "COM3", port_type: "USB" }, { port_type: "USB" }] });
    await act(() => refreshPorts());
    expect(shown()).toBe("list_ports: answer is not a list of ports: [1].name is missing");
    expect(useSessionStore.getState().availablePorts).toEqual([]);
  });

  it("that is what the command answers reaches the caller as its record, extra keys left out", async () => {
    answers.set("list_ports", { ok: true, value: [{ name: "COM3", port_type: "USB", vendor: "x" }] });
    await expect(list_ports()).resolves.toEqual([{ name: "COM3", port_type: "USB" }]);
  });

  it("a refusal of the native side still rejects with the native side's text", async () => {
    answers.set("read_notes", { ok: false, value: "Invalid path" });
    await expect(read_notes("../x")).rejects.toBe("Invalid path");
  });

  it("is checked the same when the bridge carries the call", async () => {
    delete page.webkit;
    vi.stubGlobal("fetch", () => Promise.resolve(new Response("42", { status: 200 })));
    await expect(read_notes("Bench")).rejects.toThrow("read_notes: answer is not a text: it is a number, not a text");
  });
});

describe("an event's payload", () => {
  it("that is not what the event carries reaches no listener and is shown once, with the event's name", async () => {
    const heard: SerialErrorPayload[][] = [[], []];
    await on_serial_error((payload) => heard[0].push(payload));
    await on_serial_error((payload) => heard[1].push(payload));
    let reports = 0;
    const stop = useWindowError.subscribe(() => reports++);

    emit("serial-error", { port: "COM3", error: 5 });
    stop();
    expect(shown()).toBe("serial-error: payload is not a port error: error is a number, not a text");
    expect(reports).toBe(1);
    expect(heard).toEqual([[], []]);

    emit("serial-error", { port: "COM3", error: "Connection lost", extra: true });
    expect(heard).toEqual([[{ port: "COM3", error: "Connection lost" }], [{ port: "COM3", error: "Connection lost" }]]);
  });

  it("of an event nobody listens to is dropped unread", async () => {
    await on_vault_changed(() => undefined);
    emit("no-such-event", { anything: [1, 2] });
    emit("vault-changed", null);
    expect(shown()).toBeNull();
  });

  it("of a facility's channel that is not what it carries is shown with the facility's name and dropped", async () => {
    const events: DownloadEvent[] = [];
    const done = updater_download_and_install("1.0.6", (event) => events.push(event));
    emit(`vellox-channel:${lastChannel}`, { event: "Progress", data: {} });
    emit(`vellox-channel:${lastChannel}`, { event: "Finished" });
    await done;
    expect(shown()).toBe(
      "plugin:updater|download_and_install: payload is not a download event: data.chunkLength is missing",
    );
    expect(events).toEqual([{ event: "Finished" }]);
  });
});
