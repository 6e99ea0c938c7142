// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FileSender, type FileSenderProps } from "./FileSender";
import { ToolsDrawer } from "./ToolsDrawer";
import { useViewRoot } from "../common/viewRootTestKit";

const view = useViewRoot({ laidOut: false });

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

/** A port that records every chunk; `fail` makes the call with that number (1-based) reject. */
function port(fail?: { call: number; text: string }) {
  const chunks: number[][] = [];
  const sendBytes = vi.fn(async (_port: string, bytes: number[]) => {
    if (fail && chunks.length + 1 === fail.call) throw fail.text;
    chunks.push(bytes);
  });
  return { chunks, sendBytes };
}

function render(props: FileSenderProps) {
  view.render(<FileSender {...props} />);
}

async function chooseFile(size: number) {
  const bytes = Uint8Array.from({ length: size }, (_, i) => i % 256);
  const input = view.container.querySelector<HTMLInputElement>("input[type=file]")!;
  Object.defineProperty(input, "files", { value: [new File([bytes], "fw.bin")], configurable: true });
  await act(async () => {
    input.dispatchEvent(new Event("change", { bubbles: true }));
  });
}

function button(label: string): HTMLButtonElement | undefined {
  return [...view.container.querySelectorAll("button")].find((b) => b.textContent === label);
}

async function click(label: string) {
  await act(async () => {
    button(label)!.click();
  });
}

async function advance(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

const text = () => view.container.textContent ?? "";

describe("FileSender", () => {
  it("sends 150 bytes as 64, 64 and 22 with a pause between chunks, then reads Complete", async () => {
    const { chunks, sendBytes } = port();
    render({ portName: "/dev/ttyA", connected: true, sendBytes });
    await chooseFile(150);
    expect(text()).toContain("fw.bin (150 B)");
    await click("Send File");
    expect(text()).toContain("43%");
    expect(button("Abort")).toBeDefined();
    await advance(10);
    expect(text()).toContain("85%");
    expect(text()).not.toContain("Complete");
    await advance(10);
    expect(chunks.map((c) => c.length)).toEqual([64, 64, 22]);
    expect(chunks.flat()).toEqual(Array.from({ length: 150 }, (_, i) => i));
    expect(sendBytes.mock.calls.every(([name]) => name === "/dev/ttyA")).toBe(true);
    expect(text()).toContain("150 B / 150 B");
    expect(text()).toContain("Complete");
  });

  it("stops at the first rejected chunk and shows its text instead of Complete", async () => {
    const { chunks, sendBytes } = port({ call: 2, text: "Port /dev/ttyA is not connected" });
    render({ portName: "/dev/ttyA", connected: true, sendBytes });
    await chooseFile(200);
    await click("Send File");
    await advance(100);
    expect(chunks).toHaveLength(1);
    expect(sendBytes).toHaveBeenCalledTimes(2);
    expect(text()).toContain("Port /dev/ttyA is not connected");
    expect(text()).not.toContain("Complete");
    expect(button("Send File")).toBeDefined();
  });

  it("sends nothing more after Abort in the pause, says Aborted, and shows neither Complete nor an error", async () => {
    const { chunks, sendBytes } = port();
    render({ portName: "/dev/ttyA", connected: true, sendBytes });
    await chooseFile(5 * 64);
    await click("Send File");
    await advance(10);
    expect(chunks).toHaveLength(2);
    await click("Abort");
    await advance(1000);
    expect(chunks).toHaveLength(2);
    expect(button("Send File")).toBeDefined();
    expect(text()).not.toContain("Complete");
    expect(view.container.querySelector(".vx-filesend-error")).toBeNull();
    // The progress stays where the transfer stopped.
    expect(view.container.querySelector('[role="progressbar"]')?.getAttribute("aria-valuenow")).toBe("40");
    // …and says it was aborted beside what was sent.
    expect(view.container.querySelector(".vx-filesend-figures")?.textContent).toBe("128 B / 320 BAborted · 40%");
  });

  it("completes an empty file at once", async () => {
    const { sendBytes } = port();
    render({ portName: "/dev/ttyA", connected: true, sendBytes });
    await chooseFile(0);
    await click("Send File");
    expect(sendBytes).not.toHaveBeenCalled();
    expect(text()).toContain("0 B / 0 B");
    expect(text()).toContain("Complete");
  });

  it.each<[string, string | null, boolean, string[]]>([
    ["no active port", null, false, ["No active port", "Open a serial connection to send files"]],
    ["a port that is not connected", "/dev/ttyA", false, ["disconnected", "Open a serial connection to send files"]],
  ])("cannot send with %s", async (_name, portName, connected, texts) => {
    const { sendBytes } = port();
    render({ portName, connected, sendBytes });
    await chooseFile(10);
    expect(button("Send File")!.disabled).toBe(true);
    for (const t of texts) expect(text()).toContain(t);
  });
});

describe("ToolsDrawer", () => {
  it("opens on CRC and starts each tab afresh", async () => {
    const { sendBytes } = port();
    view.render(<ToolsDrawer portName="/dev/ttyA" connected sendBytes={sendBytes} />);
    expect(text()).toContain("Tools");
    expect(text()).toContain("Algorithm preset");
    await click("File Send");
    expect(text()).toContain("Click to choose file…");
    await chooseFile(10);
    await click("CRC");
    await click("File Send");
    expect(text()).toContain("Click to choose file…");
  });
});
