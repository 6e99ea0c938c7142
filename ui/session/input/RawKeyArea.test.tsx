// @vitest-environment jsdom
import { act } from "react";
import { describe, expect, it } from "vitest";
import { usePaneKit } from "../pane/paneTestKit";
import { newLiveRecord } from "../store/sessionStore";
import type { SessionStatus } from "../store/sessionTypes";

const pane = usePaneKit();

function render(status: SessionStatus) {
  const record = newLiveRecord("/dev/ttyUSB0", { baudRate: 115200, dataBits: 8, parity: "none", stopBits: 1, flowControl: "none" }, 1);
  pane.show({ ...record, status });
}

/** The bytes of every `send_bytes` the native side got. */
const sent = () => pane.native.calls.filter((c) => c.cmd === "send_bytes").map((c) => c.args.bytes);

const button = (label: string) =>
  [...pane.container.querySelectorAll("button")].find((b) => b.textContent?.includes(label)) as HTMLButtonElement;
const area = () => pane.container.querySelector<HTMLElement>("[data-raw-area]");
const echoBar = () => pane.container.querySelector("[data-testid=raw-echo]")?.textContent;

// jsdom lays out nothing, so the pane is narrow and offers the input mode in its options menu.
function chooseMode(label: "Line" | "Raw") {
  act(() => pane.container.querySelector<HTMLButtonElement>('button[title="Pane options"]')?.click());
  act(() => [...pane.container.querySelectorAll("button")].find((b) => b.textContent === label)?.click());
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

describe("raw key mode in the console", () => {
  it("sends every key at once and shows the typed line in the echo bar until Enter, even when a send fails", async () => {
    render("connected");
    chooseMode("Raw");
    expect(pane.container.querySelector(".vx-raw-banner")?.textContent).toBe("RAWEvery keystroke is now sent immediately as a byte");
    expect(pane.container.querySelector('input[aria-label="Send to device"]')).toBeNull();

    for (const key of ["a", "b", "Backspace"]) expect(await press(key)).toBe(true);
    pane.native.failing.add("send_bytes");
    expect(await press("c")).toBe(true);
    expect(echoBar()).toBe("RAWac↵ to echo");
    pane.native.failing.delete("send_bytes");
    await press("Enter");
    expect(await press("c", { ctrlKey: true })).toBe(true);
    expect(sent()).toEqual([[0x61], [0x62], [0x7f], [0x63], [0x0a], [3]]);
    // The window adds no line of its own: the program tells every window of each key that went out.
    expect(pane.echoes()).toEqual([]);
    expect(echoBar()).not.toContain("ac");
  });

  it("sends each key only once the one before it was answered, so keys reach the port as typed", async () => {
    render("connected");
    chooseMode("Raw");
    pane.native.holding = true;
    for (const key of ["a", "b", "Enter"]) await press(key);
    expect(sent()).toEqual([[0x61]]);
    for (const expected of [[[0x61], [0x62]], [[0x61], [0x62], [0x0a]]]) {
      pane.native.release();
      await pane.settle();
      expect(sent()).toEqual(expected);
    }
    pane.native.release();
    await pane.settle();
    expect(sent()).toEqual([[0x61], [0x62], [0x0a]]);
  });

  it("empties the echo when a mode is chosen again", async () => {
    render("connected");
    chooseMode("Raw");
    await press("x");
    expect(echoBar()).toBe("RAWx↵ to echo");
    chooseMode("Raw");
    expect(echoBar()).toBe("RAWclick to focus");
    await press("y");
    expect(echoBar()).toBe("RAWy↵ to echo");
  });

  it("leaves keys with nothing to send, and every key of a session that is not connected, to their normal effect", async () => {
    render("connected");
    chooseMode("Raw");
    expect(await press("F12")).toBe(false);
    expect(await press("1", { ctrlKey: true })).toBe(false);
    render("waiting");
    expect(await press("a")).toBe(false);
    expect(await press("Enter")).toBe(false);
    expect(sent()).toEqual([]);
    expect(pane.echoes()).toEqual([]);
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
    expect(pane.container.querySelector('input[aria-label="Send to device"]')).not.toBeNull();
  });
});
