// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Macro } from "../bindings/records";
import type { Payload } from "../session/sender";
import { MacroPanel, type MacroPanelProps } from "./MacroPanel";
import { useMacroStore } from "./macroStore";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

type Receive = (message: string) => void;
const page = window as unknown as {
  webkit?: { messageHandlers: { ipc: { postMessage: (message: string) => void } } };
  __velloxReceive?: Receive;
};

/**
 * The native side of the desktop window, in memory: the macro file commands
 * as the file keeps them, event subscriptions, and every call it received.
 */
function installNative(initial: Macro[]) {
  const native = { file: [...initial], calls: [] as { cmd: string; args: Record<string, unknown> }[] };
  const reply = (id: number, ok: boolean, value: unknown) =>
    queueMicrotask(() => page.__velloxReceive!(JSON.stringify({ kind: "reply", id, ok, value })));
  page.webkit = {
    messageHandlers: {
      ipc: {
        postMessage(message) {
          const { id, cmd, args } = JSON.parse(message) as { id: number; cmd: string; args: Record<string, unknown> };
          native.calls.push({ cmd, args });
          if (cmd === "list_macros") return reply(id, true, native.file);
          if (cmd === "save_macro") {
            const entry = args.entry as Macro;
            if ((entry.repeatCount ?? 0) < 0) return reply(id, false, "invalid args `entry`");
            const at = native.file.findIndex((m) => m.id === entry.id);
            if (at >= 0) native.file[at] = entry;
            else native.file.push(entry);
          } else if (cmd === "delete_macro") {
            native.file = native.file.filter((m) => m.id !== args.id);
          } else if (cmd === "reorder_macros") {
            native.file = (args.ids as string[]).flatMap((i) => native.file.filter((m) => m.id === i).slice(0, 1));
          }
          reply(id, true, null);
        },
      },
    },
  };
  return native;
}

/** Received text, as the desktop window carries it: its bytes as base64. */
let seq = 0;
function emitData(port: string, data: string) {
  const payload = { port, base64: Buffer.from(data, "utf8").toString("base64"), ts: 0, seq: ++seq, line: null, recording: 0 };
  act(() => page.__velloxReceive!(JSON.stringify({ kind: "event", event: "serial-data", payload })));
}

const macro = (id: string, extra: Partial<Macro> = {}): Macro => ({ id, label: id, payload: "", mode: "text", ...extra });

let host: HTMLDivElement;
let root: Root;
let props: MacroPanelProps;
let sent: string[];

beforeEach(() => {
  host = document.createElement("div");
  document.body.appendChild(host);
  root = createRoot(host);
  useMacroStore.setState({ macros: [] });
  sent = [];
  props = {
    canSend: true,
    activePortName: "/dev/ttyA",
    onSend: vi.fn(async (payload: Payload) => {
      const what = payload.kind === "bytes" ? `bytes ${payload.bytes.join(",")}` : `text ${JSON.stringify(payload.data)}`;
      sent.push(`${props.activePortName} ${what}`);
    }),
  };
});

afterEach(() => {
  act(() => root.unmount());
  host.remove();
  delete page.webkit;
  vi.useRealTimers();
});

/** The panel over the file's list, read as the window's start reads it once the vault is open. */
async function show(change: Partial<MacroPanelProps> = {}) {
  props = { ...props, ...change };
  await act(() => useMacroStore.getState().load());
  await act(async () => root.render(<MacroPanel {...props} />));
}

const rows = () => [...host.querySelectorAll<HTMLElement>(".vx-macro-row")];
const labels = () => rows().map((r) => r.querySelector(".vx-macro-label")!.textContent);
const rowOf = (label: string) => rows().find((r) => r.querySelector(".vx-macro-label")!.textContent === label)!;
const action = (label: string) => rowOf(label).querySelector<HTMLButtonElement>(".vx-macro-action")!;
const buttonText = (text: string) => [...host.querySelectorAll("button")].find((b) => b.textContent === text)!;

async function click(element: HTMLElement) {
  await act(async () => element.click());
}

async function menu(label: string, entry: string) {
  await act(async () => {
    rowOf(label).dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, clientX: 5, clientY: 6 }));
  });
  await click(buttonText(entry));
}

describe("MacroPanel rows", () => {
  it("shows the empty list, then the file's macros with their marks and texts", async () => {
    installNative([]);
    await show();
    expect(host.textContent).toContain("No macros yet");
    installNative([
      macro("t", { runMode: "triggered", triggerPattern: "ERROR|FAULT|PANIC|ABORT!", triggerIsRegex: true, color: 3 }),
      macro("s", { runMode: "scheduled", intervalMs: 250, repeatCount: 3, payload: "ping\\r" }),
      macro("f", { runMode: "scheduled" }),
      macro("p", { runMode: "triggered", triggerPattern: "login:" }),
    ]);
    await act(() => useMacroStore.getState().load());
    expect(labels()).toEqual(["t", "s", "f", "p"]);
    expect(rowOf("t").textContent).toContain("/ERROR|FAULT|PANIC|AB…/");
    expect(rowOf("p").textContent).toContain('"login:"');
    expect(rowOf("s").textContent).toContain("ping\\r");
    expect(rowOf("s").textContent).toContain("every 250 ms · 3×");
    expect(rowOf("f").textContent).toContain("every 1000 ms · forever");
    expect(rowOf("t").querySelector<HTMLElement>(".vx-macro-stripe")!.style.background).toBe("var(--vellox-ch-03)");
    expect(rowOf("t").querySelector('[title="Triggered macro — fires when pattern matches"]')).not.toBeNull();
    expect(rowOf("s").querySelector('[title="Scheduled macro — fires on an interval"]')).not.toBeNull();
  });

  it.each<[string, Partial<Macro>, boolean, string]>([
    ["a Button macro", {}, true, "Send macro"],
    ["a trigger", { runMode: "triggered" }, true, "Arm trigger"],
    ["a schedule", { runMode: "scheduled" }, true, "Start schedule"],
    ["anything without a connection", { runMode: "scheduled" }, false, "No active connection"],
  ])("titles the action of %s", async (_name, extra, canSend, title) => {
    installNative([macro("m", extra)]);
    await show({ canSend, activePortName: canSend ? "/dev/ttyA" : null });
    expect(action("m").title).toBe(title);
    expect(action("m").disabled).toBe(!canSend);
  });

  it("groups in order of first appearance, collapses a group and ungroups it with ×", async () => {
    const native = installNative([macro("a", { group: "G" }), macro("b"), macro("c", { group: "G" }), macro("d", { group: "H" })]);
    await show();
    expect(labels()).toEqual(["a", "c", "b", "d"]);
    expect(rowOf("a").style.marginLeft).toBe("10px");
    expect(rowOf("b").style.marginLeft).toBe("");
    await click(buttonText("▾ G"));
    expect(labels()).toEqual(["b", "d"]);
    await click(host.querySelector<HTMLButtonElement>('[title="Remove group (macros become ungrouped)"]')!);
    expect(native.file.map((m) => [m.id, m.group ?? null])).toEqual([
      ["a", null],
      ["b", null],
      ["c", null],
      ["d", "H"],
    ]);
    expect(labels()).toEqual(["a", "b", "c", "d"]);
  });
});

describe("MacroPanel sending", () => {
  it.each<[string, Partial<Macro>, string]>([
    ["hex bytes, dropping unreadable tokens", { mode: "hex", payload: "41 42 zz 43" }, "/dev/ttyA bytes 65,66,67"],
    ["text with its escapes decoded", { payload: "reset\\r\\n" }, '/dev/ttyA text "reset\\r\\n"'],
  ])("sends %s", async (_name, extra, expected) => {
    installNative([macro("m", extra)]);
    await show();
    await click(action("m"));
    expect(sent).toEqual([expected]);
    expect(props.onSend).toHaveBeenCalledTimes(1);
  });

  it("leaves the range of hex values to the send command, which refuses what is not a byte", async () => {
    installNative([macro("m", { mode: "hex", payload: "41 100" })]);
    await show();
    await click(action("m"));
    expect(sent).toEqual(["/dev/ttyA bytes 65,256"]);
  });

  it("fires an armed trigger on the active port's received data, listening once", async () => {
    const native = installNative([macro("t", { runMode: "triggered", triggerPattern: "error", payload: "fix" })]);
    await show();
    emitData("/dev/ttyA", "ERROR\n");
    expect(sent).toEqual([]);
    await click(action("t"));
    expect(action("t").textContent).toBe("■");
    expect(action("t").title).toBe("Stop");
    await show({ activePortName: "/dev/ttyB" });
    await show({ activePortName: "/dev/ttyA" });
    emitData("/dev/ttyB", "ERROR\n");
    await act(async () => emitData("/dev/ttyA", "OK\nERROR 5\n"));
    expect(sent).toEqual(['/dev/ttyA text "fix"']);
    const listened = native.calls.filter((c) => c.cmd === "plugin:event|listen").map((c) => c.args.event);
    expect(listened).toEqual(["serial-data", "serial-data-dropped"]);
  });

  it("disarms everything when the connection goes and stays idle when it returns", async () => {
    installNative([macro("t", { runMode: "triggered", triggerPattern: "x" }), macro("s", { runMode: "scheduled", intervalMs: 100 })]);
    vi.useFakeTimers();
    await show();
    await click(action("t"));
    await click(action("s"));
    await act(async () => vi.advanceTimersByTime(100));
    expect(sent).toHaveLength(1);
    await show({ canSend: false, activePortName: null });
    await show({ canSend: true, activePortName: "/dev/ttyA" });
    await act(async () => vi.advanceTimersByTime(1000));
    emitData("/dev/ttyA", "x\n");
    expect(sent).toHaveLength(1);
    expect(action("t").textContent).toBe("▶");
    expect(action("s").textContent).toBe("▶");
  });

  it("stops its schedules when the panel goes away", async () => {
    installNative([macro("s", { runMode: "scheduled", intervalMs: 100 })]);
    vi.useFakeTimers();
    await show();
    await click(action("s"));
    act(() => root.unmount());
    root = createRoot(host);
    await act(async () => vi.advanceTimersByTime(1000));
    expect(sent).toEqual([]);
  });
});

describe("MacroPanel changes", () => {
  it("duplicates a macro at the end of the list with a new id and the same group", async () => {
    const native = installNative([macro("r", { label: "Reset", group: "G" }), macro("o")]);
    await show();
    await menu("Reset", "Duplicate");
    const copy = native.file[2]!;
    expect(copy).toMatchObject({ label: "Reset (copy)", group: "G" });
    expect(copy.id).toMatch(/^m_/);
    expect(labels()).toEqual(["Reset", "Reset (copy)", "o"]);
  });

  it("deletes an armed macro, disarming it", async () => {
    const native = installNative([macro("s", { runMode: "scheduled", intervalMs: 100 }), macro("o")]);
    vi.useFakeTimers();
    await show();
    await click(action("s"));
    await menu("s", "Delete");
    await act(async () => vi.advanceTimersByTime(1000));
    expect(sent).toEqual([]);
    expect(native.file.map((m) => m.id)).toEqual(["o"]);
    expect(labels()).toEqual(["o"]);
  });

  it("edits through the dialog, which stays open when the save is refused", async () => {
    const native = installNative([macro("s", { runMode: "scheduled", intervalMs: 100 })]);
    await show();
    await menu("s", "Edit");
    expect(host.textContent).toContain("Edit macro");
    const count = host.querySelectorAll<HTMLInputElement>("input[type=number]")[1]!;
    await act(async () => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set?.call(count, "-1");
      count.dispatchEvent(new Event("input", { bubbles: true }));
    });
    await click(buttonText("Save"));
    expect(host.textContent).toContain("Edit macro");
    await act(async () => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set?.call(count, "2");
      count.dispatchEvent(new Event("input", { bubbles: true }));
    });
    await click(buttonText("Save"));
    expect(host.textContent).not.toContain("Edit macro");
    expect(native.file).toEqual([{ ...macro("s"), runMode: "scheduled", intervalMs: 100, repeatCount: 2 }]);
  });

  it("moves the dragged last macro to the front and saves the whole order", async () => {
    const native = installNative([macro("a", { group: "G" }), macro("b"), macro("c")]);
    await show();
    const drag = (label: string, type: string) =>
      act(async () => {
        rowOf(label).dispatchEvent(new Event(type, { bubbles: true, cancelable: true }));
      });
    await drag("c", "dragstart");
    await drag("a", "dragover");
    expect(labels()).toEqual(["c", "b", "a"]);
    await drag("c", "dragend");
    expect(native.file.map((m) => m.id)).toEqual(["c", "a", "b"]);
    expect(native.calls.filter((c) => c.cmd === "reorder_macros").at(-1)!.args).toEqual({ ids: ["c", "a", "b"] });
  });
});
