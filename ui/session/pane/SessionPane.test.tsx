import { act } from "react";
import { describe, expect, it } from "vitest";
import { historicalRecord, newLiveRecord } from "../store/sessionStore";
import type { SessionLine, SessionRecord } from "../store/sessionTypes";
import { useActiveSessionStore } from "../store/activeSessionStore";
import { useWindowError } from "../../common/windowError";
import { usePaneKit, type PaneSetup } from "./paneTestKit";

const lines = (texts: string[], from = 0): SessionLine[] =>
  texts.map((data, i) => ({ ts: 0, data, lineIndex: from + i, direction: "rx" }));

function liveSession(texts: string[]): SessionRecord {
  const record = newLiveRecord("/dev/ttyUSB0", { baudRate: 115200, dataBits: 8, parity: "none", stopBits: 1, flowControl: "none" }, Date.now() - 61_000);
  record.lines.push(...lines(texts));
  return { ...record, nextLineIndex: texts.length, rxBytes: 1536, _v: 1 };
}

const pane = usePaneKit();
const render = (session: SessionRecord, setup?: PaneSetup) => pane.show(session, setup);
const text = () => pane.text();
const query = <T extends Element>(selector: string) => pane.container.querySelector<T>(selector);
const button = (label: string) => pane.button(label);

function typeFilter(value: string) {
  const box = query<HTMLInputElement>("input[data-filter-box]");
  if (!box) throw new Error("no filter box");
  const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set;
  act(() => {
    setValue?.call(box, value);
    box.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

describe("SessionPane", () => {
  it.each<[string, string, boolean, string]>([
    ["plain a.b is literal", "a.b", false, "1/3"],
    ["regex a.b matches any middle", "a.b", true, "2/3"],
    ["nothing matches", "zzz", false, "—"],
    ["a regex that does not compile", "(", true, "err"],
  ])("filter counter: %s", (_name, filter, isRegex, counter) => {
    render(liveSession(["a.b", "axb", "ok"]));
    if (isRegex) act(() => button(".*")?.click());
    typeFilter(filter);
    expect(query("[data-testid=filter-counter]")?.textContent).toBe(counter);
    expect(query(".vx-filter-invalid") !== null).toBe(counter === "err");
    if (counter === "—") expect(text()).toContain("No lines match filter");
  });

  it("hides lines before a Clear Screen of its own pane only, and shows them again under a filter", () => {
    render(liveSession(["one", "two"]));
    act(() => {
      window.dispatchEvent(new CustomEvent("serial:clear-screen", { detail: { paneId: "detached" } }));
    });
    expect(text()).not.toContain("Waiting for data…");
    act(() => {
      window.dispatchEvent(new CustomEvent("serial:clear-screen", { detail: { paneId: "main-pane" } }));
    });
    expect(text()).toContain("Waiting for data…");
    typeFilter("o");
    expect(query("[data-testid=filter-counter]")?.textContent).toBe("2/2");
    expect(text()).not.toContain("No lines match filter");
  });

  it("does not carry a Clear Screen mark over to another session", () => {
    render(liveSession(["one", "two"]));
    act(() => {
      window.dispatchEvent(new CustomEvent("serial:clear-screen", { detail: { paneId: "main-pane" } }));
    });
    const other = historicalRecord("Inbox/run 1", "run 1", lines(["x", "y", "z"]), [], 0);
    render(other);
    expect(text()).not.toContain("Waiting for data…");
    expect(text()).toContain("Read-only — historical session (3 lines)");
  });

  it("does not carry a Clear Screen mark over to the same port opened again", () => {
    render(liveSession(["one", "two"]));
    act(() => {
      window.dispatchEvent(new CustomEvent("serial:clear-screen", { detail: { paneId: "main-pane" } }));
    });
    expect(text()).toContain("Waiting for data…");
    const reopened = { ...liveSession(["fresh"]), connectedAt: Date.now() + 5 };
    render(reopened);
    expect(text()).not.toContain("Waiting for data…");
  });

  it("shows the stats of a live session and the options it offers", () => {
    render(liveSession(["a", "b"]));
    const stats = query("[data-testid=stats-bar]")?.textContent ?? "";
    expect(stats).toContain("2 lines");
    expect(stats).toContain("1.5 KB RX");
    expect(stats).toMatch(/1m \d+s/);
    expect(stats).toContain("115200 8N1");
    expect(text()).toContain("Auto-logging to vault");
    act(() => button("⋯")?.click());
    for (const entry of ["Local Echo", "Reset Port", "Send BREAK", "Clear Buffer"]) expect(text()).toContain(entry);
    act(() => button("Clear Buffer")?.click());
    expect(pane.record("/dev/ttyUSB0")).toMatchObject({ lines: [], nextLineIndex: 0 });
  });

  it.each<[string, string, string, string | null]>([
    ["Reset Port", "reset_port", "answered", null],
    ["Reset Port", "reset_port", "refused", "reset_port failed"],
    ["Send BREAK", "send_break", "answered", null],
    ["Send BREAK", "send_break", "refused", "send_break failed"],
  ])("the menu's %s calls %s; %s, the error bar shows %j", async (entry, cmd, answer, error) => {
    if (answer === "refused") pane.native.failing.add(cmd);
    render(liveSession(["a"]));
    act(() => button("⋯")?.click());
    act(() => button(entry)?.click());
    await pane.settle();
    expect(pane.native.calls).toEqual([{ cmd, args: { portName: "/dev/ttyUSB0" } }]);
    expect(useWindowError.getState().errorText).toBe(error);
    expect(text()).not.toContain(entry);
  });

  it.each<[string, number, string]>([
    ["no comments loaded", 0, "Comments"],
    ["one comment", 1, "Comments (1)"],
    ["twelve comments", 12, "Comments (12)"],
  ])("names the comments entry with the count loaded: %s", (_name, commentCount, label) => {
    render(historicalRecord("Inbox/run", "run", lines(["x"]), [], 0), { folderParts: { commentCount } });
    act(() => button("⋯")?.click());
    const entry = [...pane.container.querySelectorAll('[role="menuitem"]')].find((e) => e.textContent?.startsWith("Comments"));
    expect(entry?.firstElementChild?.textContent).toBe(label);
  });

  it.each<[string, SessionRecord]>([
    ["live", liveSession(["a"])],
    ["historical", historicalRecord("Inbox/run", "run", lines(["x"]), [], 0)],
  ])("puts the notes and comments panels below the stats bar and above the recording bar: %s", (_name, session) => {
    const folderParts = { commentCount: 0, renderPanels: () => <div className="vx-test-panels" /> };
    render(session, { recording: session.status === "historical" ? {} : { folder: "Inbox/run" }, folderParts });
    const order = [...pane.container.querySelectorAll(".vx-stats, .vx-test-panels, .vx-recbar")].map((e) => e.className);
    expect(order).toEqual(["vx-stats", "vx-test-panels", expect.stringMatching(/^vx-recbar/)]);
  });

  it("offers a historical session no live controls", () => {
    render(historicalRecord("Inbox/run", "run", lines(["x"]), [], 0));
    expect(query("input[aria-label='Send to device']")).toBeNull();
    expect(button("Input Mode")).toBeUndefined();
    act(() => button("⋯")?.click());
    for (const entry of ["Local Echo", "Reset Port", "Send BREAK", "Line ending"]) expect(text()).not.toContain(entry);
  });

  it("counts enabled highlight and extraction rules with a pattern on the Rules button", () => {
    localStorage.setItem(
      "serial_highlight_rules",
      JSON.stringify([
        { id: "a", pattern: "err", isRegex: false, color: "red", enabled: true },
        { id: "b", pattern: "", isRegex: false, color: "amber", enabled: true },
        { id: "c", pattern: "warn", isRegex: false, color: "green", enabled: false },
      ]),
    );
    localStorage.setItem(
      "serial_extract_rules",
      JSON.stringify([
        { id: "d", name: "", pattern: "t=(\\d)", unit: "", enabled: true },
        { id: "e", name: "", pattern: "v=(\\d)", unit: "", enabled: false },
      ]),
    );
    render(liveSession(["a"]));
    expect(button("Rules · 2")).toBeDefined();
  });

  it("shows the newest value of each rule above the body, not in the split view", () => {
    localStorage.setItem("serial_extract_rules", JSON.stringify([{ id: "d", name: "temp", pattern: "t=(\\d+)", unit: "C", enabled: true }]));
    render(liveSession(["t=1", "t=22", "other"]));
    expect(query("[data-testid=variables-bar]")?.textContent).toBe("temp22C");
    act(() => button("⊟ Split")?.click());
    expect(query("[data-testid=variables-bar]")).toBeNull();
  });

  it("edits the extraction rules in the rules panel's Variables tab and keeps them", () => {
    render(liveSession(["level=7"]));
    act(() => button("Rules")?.click());
    act(() => button("Variables")?.click());
    expect(text()).toContain("No rules yet — add one to extract live values from your serial stream.");
    act(() => button("+ Add rule")?.click());
    const stored: unknown = JSON.parse(localStorage.getItem("serial_extract_rules") ?? "null");
    expect(stored).toEqual([expect.objectContaining({ name: "", pattern: "", unit: "", enabled: true })]);
    expect(query("[data-testid=extract-rule]")).not.toBeNull();
  });

  it("reports the plot channels of marked lines, and again when new lines arrive", () => {
    const reported = () => useActiveSessionStore.getState().plotChannels;
    const session = liveSession([">a:1,b:2", "log", ">a:3"]);
    render(session);
    expect(reported().map((c) => `${c.label}=${c.values.join("/")}`)).toEqual(["a=1/3", "b=2/2"]);
    session.lines.push(...lines([">c:5"], 3));
    render({ ...session, nextLineIndex: 4, _v: 2 });
    expect(reported().map((c) => c.label)).toEqual(["a", "b", "c"]);
  });

  it.each<[string, string, string]>([
    ["auto-logging", "Auto Log/2026-12-16_13-00 ttyUSB0", "Auto-logging — not saved to vault"],
    ["logging to a named folder", "Bench/run 1", "Logging to Bench/run 1"],
  ])("recording bar while %s", (_name, folder, expected) => {
    render(liveSession(["a"]), { recording: { folder } });
    expect(text()).toContain(expected);
  });

  it("offers Resume into the last folder when not logging", async () => {
    render(liveSession(["a"]), { recording: { lastFolder: "Bench/run 1" } });
    act(() => button("Resume")?.click());
    await pane.settle();
    expect(pane.native.calls).toEqual([{ cmd: "start_logging", args: { portName: "/dev/ttyUSB0", relFolderPath: "Bench/run 1" } }]);
    expect(text()).toContain("Logging to Bench/run 1");
  });

  it.each<[string, string]>([
    ["Auto Log/2026-12-16_13-00 ttyUSB0", "Auto-logging — not saved to vault"],
    ["Bench/run 1", "Logging to Bench/run 1"],
  ])("says that writes into %s fail while the recording goes on", (folder, recording) => {
    render(liveSession(["a"]), { recording: { folder, error: "No space left on device" } });
    expect(text()).toContain(recording);
    expect(text()).toContain("write failed: No space left on device");
  });
});
