// The detached pane window on the hand-over record, with the native side in memory: its pane says
// whether received bytes it never got are kept in the recording, by the window's own recording state.
import { act } from "react";
import { beforeEach, describe, expect, it } from "vitest";
import { resetWindow, settle, useFakeNative } from "../../session/pane/paneTestKit";
import { useViewRoot } from "../../session/views/byteViewTestKit";
import type { PaneSnapshot } from "../paneSnapshot";
import { DetachedPaneWindow } from "./DetachedPaneWindow";

const PORT = "/dev/ttyUSB0";
const view = useViewRoot();
const native = useFakeNative();

beforeEach(resetWindow);

function snapshot(recording: Pick<PaneSnapshot, "sessionFolderPath" | "isLogging" | "lastLoggingFolder">): PaneSnapshot {
  const line = { ts: 1, data: "boot ok", lineIndex: 0, direction: "rx" as const };
  return { sessionKey: PORT, theme: "dark", baudRate: 115200, dataBits: 8, parity: "none", stopBits: 1, status: "connected", connectedAt: 1, lines: [line], lastSeq: 0, recording: 0, lineBuffer: "", ...recording };
}

const text = () => view.container.textContent ?? "";
// A marker row's text after its time column.
const gapRows = () =>
  [...view.container.querySelectorAll(".vx-console-row-gap")].map((row) => (row.textContent ?? "").replace(/^.*?(?=…)/, ""));

/** Waits, with a deadline, until the window shows what `shown` looks for. */
async function until(shown: () => boolean, what: string): Promise<void> {
  const deadline = Date.now() + 2000;
  while (!shown()) {
    if (Date.now() > deadline) throw new Error(`not shown: ${what}`);
    await act(() => new Promise((resolve) => setTimeout(resolve, 10)));
  }
}

/** Opens the window and waits until it listens for the port's events. */
async function open(handover: PaneSnapshot): Promise<void> {
  view.render(<DetachedPaneWindow sessionKey={PORT} handover={handover} />);
  await until(() => native.calls.some((c) => c.cmd === "plugin:event|listen" && c.args.event === "serial-data-dropped"), "listening");
  await settle();
}

async function dropBytes(bytes: number): Promise<string> {
  const before = gapRows().length;
  native.emit("serial-data-dropped", { port: PORT, bytes, ts: 2 });
  await until(() => gapRows().length > before, "the gap's marker line");
  return gapRows().at(-1) ?? "";
}

describe("the detached pane window's recording", () => {
  it.each<[string, Pick<PaneSnapshot, "sessionFolderPath" | "isLogging" | "lastLoggingFolder">, string]>([
    ["recording", { sessionFolderPath: "Bench/run 1", isLogging: true, lastLoggingFolder: "Bench/run 1" }, "… 1,234 bytes not shown (kept in the recording)"],
    ["not recording", { sessionFolderPath: null, isLogging: false, lastLoggingFolder: "Bench/run 1" }, "… 1,234 bytes not shown"],
  ])("marks lost bytes of a session handed over %s", async (_name, recording, marker) => {
    await open(snapshot(recording));
    expect(await dropBytes(1234)).toBe(marker);
  });

  it("stops and resumes in the window: the marker follows, the notes stay on the folder", async () => {
    await open(snapshot({ sessionFolderPath: "Bench/run 1", isLogging: true, lastLoggingFolder: "Bench/run 1" }));
    expect(text()).toContain("Logging to Bench/run 1");
    act(() => [...view.container.querySelectorAll("button")].find((b) => b.textContent === "Stop")?.click());
    await until(() => text().includes("Not logging"), "the stopped recording");
    expect(native.calls.filter((c) => c.cmd === "stop_logging").map((c) => c.args)).toEqual([{ portName: PORT }]);
    expect(await dropBytes(10)).toBe("… 10 bytes not shown");
    act(() => view.container.querySelector<HTMLButtonElement>('button[title="Pane options"]')?.click());
    const notes = [...view.container.querySelectorAll<HTMLButtonElement>('[role="menuitem"]')].find((e) => e.textContent?.startsWith("Notes"));
    expect(notes?.disabled).toBe(false);

    act(() => view.container.querySelector<HTMLButtonElement>('button[title="Resume logging to Bench/run 1"]')?.click());
    await until(() => text().includes("Logging to Bench/run 1"), "the resumed recording");
    expect(await dropBytes(20)).toBe("… 20 bytes not shown (kept in the recording)");
  });

  it("follows its recording wherever another window takes it, and no other port's", async () => {
    await open(snapshot({ sessionFolderPath: "Auto Log/ttyUSB0_x", isLogging: true, lastLoggingFolder: "Auto Log/ttyUSB0_x" }));
    expect(text()).toContain("Auto-logging — not saved to vault");
    // Naming it is the main window's dialog: not offered here.
    expect(text()).not.toContain("Save to Vault");
    // The panels read the comments of each new folder: their answers are let in with the event.
    const announce = (port: string, relFolderPath: string | null) =>
      act(async () => {
        const event = { kind: "event", event: "recording-changed", payload: { port, relFolderPath } };
        (window as unknown as { __velloxReceive?: (message: string) => void }).__velloxReceive?.(JSON.stringify(event));
        await new Promise((resolve) => setTimeout(resolve, 0));
      });
    await announce("/dev/ttyUSB1", null);
    await announce(PORT, "Inbox/saved by page two");
    await until(() => text().includes("Logging to Inbox/saved by page two"), "the saved recording");
    await announce(PORT, null);
    await until(() => text().includes("Not logging"), "the recording stopped elsewhere");
  });

  it("keeps a session lost for good waiting with nothing recording, and says so once another window closes it", async () => {
    await open(snapshot({ sessionFolderPath: "Bench/run 1", isLogging: true, lastLoggingFolder: "Bench/run 1" }));
    const dot = () => view.container.querySelector(".vx-detached-header [data-status]")?.getAttribute("data-status");
    native.emit("session-closed", { openingId: 4, port: "/dev/ttyUSB1", reason: "closed" });
    await settle();
    expect(text()).toContain("Logging to Bench/run 1");

    native.emit("session-closed", { openingId: 5, port: PORT, reason: "lost" });
    await until(() => text().includes("Not logging") && dot() === "waiting", "waiting, nothing recorded");

    native.emit("session-closed", { openingId: 5, port: PORT, reason: "closed" });
    await until(() => text().includes("This session was closed in another window."), "the closed session");
    expect(view.container.querySelector(".vx-recbar")).toBeNull();
    expect(view.container.querySelector("textarea")).toBeNull();
    expect(dot()).toBe("closed");
  });
});
