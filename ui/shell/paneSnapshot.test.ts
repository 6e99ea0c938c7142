import { afterEach, describe, expect, it } from "vitest";
import { newLiveRecord, historicalRecord } from "../session/store/sessionStore";
import type { SessionLine } from "../session/store/sessionTypes";
import { detachedStart, takeHandover } from "./detached/handover";
import {
  buildPaneSnapshot,
  pane_snapshot_key,
  paneAddress,
  parsePaneSnapshot,
  selectRootView,
} from "./paneSnapshot";
import { paneWindowRequest } from "./popOut";
import { removeStaleHandovers } from "./startup";

afterEach(() => {
  localStorage.clear();
  document.documentElement.removeAttribute("data-theme");
});

const settings = { baudRate: 115200, dataBits: 8, parity: "none", stopBits: 1, flowControl: "none" };
const lines = (from: number, to: number): SessionLine[] =>
  Array.from({ length: to - from }, (_, i) => ({ ts: 1000 + from + i, data: `l${from + i}`, lineIndex: from + i, direction: "rx" }));

describe("hand-over record key and window address", () => {
  it.each<[string, string, string]>([
    ["/dev/ttyUSB0", "serial_pane_snapshot__dev_ttyUSB0", "#pane/%2Fdev%2FttyUSB0"],
    ["COM3", "serial_pane_snapshot_COM3", "#pane/COM3"],
    ["Inbox/run 1", "serial_pane_snapshot_Inbox_run_1", "#pane/Inbox%2Frun%201"],
    ["Ünï", "serial_pane_snapshot__n_", "#pane/%C3%9Cn%C3%AF"],
  ])("%s", (key, storageKey, fragment) => {
    expect(pane_snapshot_key(key)).toBe(storageKey);
    expect(paneAddress("http://127.0.0.1:5/?token=abc#old", key)).toBe(`http://127.0.0.1:5/?token=abc${fragment}`);
  });

  it("gives keys that differ only in punctuation the same record", () => {
    expect(pane_snapshot_key("COM1-A")).toBe(pane_snapshot_key("COM1_A"));
  });

  it("asks for an 800 × 620 window labelled by time and titled with the short port name", () => {
    expect(paneWindowRequest("/dev/ttyUSB0", "/?token=abc", 1700000000000)).toEqual({
      label: "pane-1700000000000",
      url: "/?token=abc#pane/%2Fdev%2FttyUSB0",
      title: "ttyUSB0 — Vellox",
      width: 800,
      height: 620,
      minWidth: 480,
      minHeight: 320,
    });
  });
});

describe("selectRootView", () => {
  it.each<[string, ReturnType<typeof selectRootView>["kind"], string?]>([
    ["", "main"],
    ["#pane/", "main"],
    ["#other", "main"],
    ["#pane/%2Fdev%2FttyUSB0", "pane", "/dev/ttyUSB0"],
    ["#pane/Inbox%2Frun%201", "pane", "Inbox/run 1"],
    ["#pane/%E0%A4%A", "invalid"],
    ["#pane/%", "invalid"],
  ])("%j → %s", (hash, kind, key) => {
    const view = selectRootView(hash);
    expect(view.kind).toBe(kind);
    if (view.kind === "pane") expect(view.sessionKey).toBe(key);
    if (view.kind === "invalid") expect(view.reason).not.toBe("");
  });
});

describe("building the hand-over", () => {
  it("hands over the newest 5,000 lines with their numbers and the recording's, keys in order", () => {
    const record = { ...newLiveRecord("COM3", settings, 0), lastSeq: 812, recording: 2, lineBuffer: "par" };
    record.lines.push(...lines(0, 7000).map((line) => ({ ...line, recordLine: line.lineIndex + 120, recording: 2 })));
    const snapshot = buildPaneSnapshot("COM3", record, "dark", "Auto Log/x", "Auto Log/x");
    expect(Object.keys(snapshot)).toEqual([
      "sessionKey",
      "theme",
      "baudRate",
      "dataBits",
      "parity",
      "stopBits",
      "status",
      "connectedAt",
      "lines",
      "lastSeq",
      "recording",
      "lineBuffer",
      "sessionFolderPath",
      "isLogging",
      "lastLoggingFolder",
    ]);
    expect(snapshot.lines).toHaveLength(5000);
    expect(snapshot.lines[0]?.lineIndex).toBe(2000);
    expect(snapshot).toMatchObject({ sessionFolderPath: "Auto Log/x", isLogging: true });
    const start = detachedStart("COM3", parsePaneSnapshot(JSON.stringify(snapshot)), 5);
    expect(start.record.nextLineIndex).toBe(7000);
    expect(start.record.lines[0]).toMatchObject({ lineIndex: 2000, recordLine: 2120, recording: 2 });
    expect(start.record).toMatchObject({ lastSeq: 812, recording: 2, lineBuffer: "par" });
    expect(start.record.connectedAt).toBe(3000);
  });

  it("hands over when the port was opened: the other window counts its time connected from then", () => {
    const record = { ...newLiveRecord("COM3", settings, 1_700_000_000_000), lines: lines(5, 2) };
    const snapshot = buildPaneSnapshot("COM3", record, "dark", undefined, undefined);
    const start = detachedStart("COM3", parsePaneSnapshot(JSON.stringify(snapshot)), 1_700_000_009_000);
    expect(start.record.connectedAt).toBe(1_700_000_000_000);
  });

  it("gives a recording its own folder and no logging", () => {
    const record = historicalRecord("Inbox/run 1", "run 1", lines(0, 2), [], 0);
    const snapshot = buildPaneSnapshot("Inbox/run 1", record, "light", undefined, undefined);
    expect(snapshot).toMatchObject({ baudRate: 0, status: "historical", sessionFolderPath: "Inbox/run 1", isLogging: false, lastLoggingFolder: null });
  });
});

describe("reading the hand-over in the detached window", () => {
  it("reads once, removes the record and applies its theme", () => {
    const record = newLiveRecord("COM3", settings, 0);
    record.lines.push({ ts: 7, data: "AT", lineIndex: 0, direction: "tx" }, { ts: 8, data: "OK", lineIndex: 1, direction: "rx" });
    localStorage.setItem(pane_snapshot_key("COM3"), JSON.stringify(buildPaneSnapshot("COM3", record, "dark", undefined, "old")));
    localStorage.setItem("serial_font_size", "15");
    const snapshot = takeHandover("COM3");
    expect(localStorage.getItem(pane_snapshot_key("COM3"))).toBeNull();
    expect(document.documentElement.getAttribute("data-theme")).toBe("dark");
    expect(document.documentElement.style.getPropertyValue("--terminal-font-size")).toBe("15px");
    const start = detachedStart("COM3", snapshot, 99);
    expect(start.record).toMatchObject({ rxBytes: 2, txBytes: 2, nextLineIndex: 2, status: "connected", baudRate: 115200 });
    expect(start).toMatchObject({ sessionFolderPath: null, isLogging: false, lastLoggingFolder: "old" });
    expect(takeHandover("COM3")).toBeNull();
  });

  it.each<[string, string]>([
    ["not JSON", "{"],
    ["not an object", "[]"],
    ["no session key", JSON.stringify({ theme: "dark" })],
  ])("starts empty and removes a record that is %s", (_name, text) => {
    localStorage.setItem(pane_snapshot_key("COM3"), text);
    const start = detachedStart("COM3", takeHandover("COM3"), 42);
    expect(localStorage.getItem(pane_snapshot_key("COM3"))).toBeNull();
    expect(start.record).toMatchObject({ portName: "COM3", status: "connected", baudRate: 0, lines: [], connectedAt: 42 });
    expect(document.documentElement.hasAttribute("data-theme")).toBe(false);
  });

  it("drops malformed lines and unknown statuses instead of passing them on", () => {
    const snapshot = parsePaneSnapshot(
      JSON.stringify({ sessionKey: "COM3", status: "exploded", baudRate: "fast", lines: [{ ts: 1 }, { ts: 2, data: "ok", lineIndex: 0, direction: "rx" }] }),
    );
    expect(snapshot).toMatchObject({ status: "connected", baudRate: 0 });
    expect(snapshot?.lines).toEqual([{ ts: 2, data: "ok", lineIndex: 0, direction: "rx" }]);
  });
});

describe("hand-over records left behind", () => {
  it("are removed when the main window starts, other keys untouched", () => {
    localStorage.setItem(pane_snapshot_key("COM3"), "{}");
    localStorage.setItem(pane_snapshot_key("/dev/ttyUSB0"), "{}");
    localStorage.setItem("serial_theme", "dark");
    removeStaleHandovers();
    expect(Object.keys(localStorage)).toEqual(["serial_theme"]);
  });
});
