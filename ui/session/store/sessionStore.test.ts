import { beforeEach, describe, expect, it } from "vitest";
import { mustDecode } from "../../bindings/decode";
import { receivedChunk } from "../../bindings/receivedChunk";
import { bytesToHex, decodeHex } from "../../common/hex";
import { buildHistoricalLines } from "./lineSplitting";
import { ChunkQueue } from "./sessionFeed";
import { useSessionStore } from "./sessionStore";
import type { ConnectSettings, DataBatchItem, RawChunk } from "./sessionTypes";

const settings: ConnectSettings = { baudRate: 9600, dataBits: 7, parity: "even", stopBits: 2, flowControl: "none" };
const bytesOf = (hex: string) => {
  const decoded = decodeHex(hex);
  if (!decoded.ok) throw new Error(decoded.reason);
  return decoded.bytes;
};
const item = (portName: string, data: string, ts = 1, hex = "00"): DataBatchItem => ({ portName, data, bytes: bytesOf(hex), ts });
/** Chunks with their bytes shown as hex text, to compare. */
const asHex = (chunks: readonly RawChunk[]) => chunks.map(({ bytes, ts, direction }) => ({ hex: bytesToHex(bytes), ts, direction }));
const store = () => useSessionStore.getState();
const record = (key: string) => {
  const r = store().sessions.get(key);
  if (!r) throw new Error(`no session ${key}`);
  return r;
};

beforeEach(() => {
  useSessionStore.setState({ availablePorts: [], sessions: new Map() });
});

describe("live sessions", () => {
  it("creates a connected record with the settings and empty content", () => {
    store().addSession("COM3", settings);
    expect(record("COM3")).toMatchObject({
      portName: "COM3",
      ...settings,
      status: "connected",
      lines: [],
      rawChunks: [],
      lineBuffer: "",
      rxBytes: 0,
      txBytes: 0,
      nextLineIndex: 0,
      _v: 0,
    });
    expect(record("COM3")).not.toHaveProperty("displayName");
  });

  it("joins a line across two chunks with the second chunk's time stamp", () => {
    store().addSession("COM3", settings);
    store().appendDataBatch([item("COM3", "abc", 10)]);
    expect(record("COM3")).toMatchObject({ lines: [], lineBuffer: "abc", rxBytes: 3, _v: 1 });
    store().appendDataBatch([item("COM3", "def\r\n", 20)]);
    expect(record("COM3").lines).toEqual([{ ts: 20, data: "abcdef", lineIndex: 0, direction: "rx" }]);
    expect(record("COM3")).toMatchObject({ lineBuffer: "", rxBytes: 8, nextLineIndex: 1, _v: 2 });
  });

  it.each([
    { name: "between whole lines", before: "a\n", after: "b\n", recorded: true, rows: ["a", "… 12,345 bytes not shown (kept in the recording)", "b"] },
    { name: "inside a line, ending it", before: "a\npart", after: "rest\n", recorded: false, rows: ["a", "part", "… 12,345 bytes not shown", "rest"] },
  ])("marks a gap in the received data $name, numbering on", ({ before, after, recorded, rows }) => {
    store().addSession("COM3", settings);
    store().appendDataBatch([item("COM3", before, 1), { ...item("COM3", "", 2, ""), gap: { bytes: 12_345, recorded } }, item("COM3", after, 3)]);
    const lines = record("COM3").lines;
    expect(lines.map((l) => l.data)).toEqual(rows);
    expect(lines.map((l) => l.lineIndex)).toEqual(rows.map((_, i) => i));
    expect(lines.filter((l) => l.droppedBytes === 12_345)).toHaveLength(1);
    expect(record("COM3")).toMatchObject({ lineBuffer: "", nextLineIndex: rows.length, rawChunks: [{ ts: 1 }, { ts: 3 }] });
  });

  it("treats a CR at the end of one chunk and a LF at the start of the next as one line end", () => {
    store().addSession("COM3", settings);
    store().appendDataBatch([item("COM3", "one\r", 1), item("COM3", "\ntwo\r", 2), item("COM3", "\n", 3)]);
    expect(record("COM3").lines.map((l) => l.data)).toEqual(["one", "two"]);
  });

  it("lets a CR-only device accumulate in the buffer while chunks and counters grow", () => {
    store().addSession("COM3", settings);
    store().appendDataBatch([item("COM3", "a\r", 1, "61 0D"), item("COM3", "b\r", 2, "62 0D")]);
    expect(record("COM3")).toMatchObject({ lines: [], lineBuffer: "a\rb\r", rxBytes: 4, _v: 2 });
    expect(asHex(record("COM3").rawChunks)).toEqual([
      { hex: "61 0D", ts: 1, direction: "rx" },
      { hex: "62 0D", ts: 2, direction: "rx" },
    ]);
  });

  it("folds a whole batch in one update and drops items for keys without a record", () => {
    store().addSession("A", settings);
    store().addSession("B", settings);
    let updates = 0;
    const unsubscribe = useSessionStore.subscribe(() => updates++);
    store().appendDataBatch([item("A", "1\n"), item("gone", "x\n"), item("B", "2\n"), item("A", "3\n")]);
    unsubscribe();
    expect(updates).toBe(1);
    expect(record("A").lines.map((l) => [l.data, l.lineIndex])).toEqual([
      ["1", 0],
      ["3", 1],
    ]);
    expect(record("B").lines.map((l) => l.data)).toEqual(["2"]);
    expect(store().sessions.has("gone")).toBe(false);
  });

  it("does not mistake inherited object keys for sessions", () => {
    const before = store().sessions;
    store().appendDataBatch([item("constructor", "x\n"), item("__proto__", "y\n")]);
    store().appendTx("toString", "z", 1, [0x7a]);
    expect(store().sessions).toBe(before);
  });

  it("appends in place and replaces only the record object", () => {
    store().addSession("COM3", settings);
    const first = record("COM3");
    store().appendDataBatch([item("COM3", "x\n")]);
    const second = record("COM3");
    expect(second).not.toBe(first);
    expect(second.lines).toBe(first.lines);
    expect(second.rawChunks).toBe(first.rawChunks);
  });

  it("drops the oldest line beyond 100,000 without renumbering the rest", () => {
    store().addSession("COM3", settings);
    store().appendDataBatch([item("COM3", "l\n".repeat(100_000))]);
    expect(record("COM3").lines).toHaveLength(100_000);
    store().appendDataBatch([item("COM3", "last\n")]);
    const r = record("COM3");
    expect(r.lines).toHaveLength(100_000);
    expect(r.lines[0]?.lineIndex).toBe(1);
    expect(r.lines[99_999]).toMatchObject({ data: "last", lineIndex: 100_000 });
    expect(r.nextLineIndex).toBe(100_001);
  });

  it("keeps at most 10,000 raw chunks, the newest", () => {
    store().addSession("COM3", settings);
    store().appendDataBatch(Array.from({ length: 10_005 }, (_, i) => item("COM3", "x", i)));
    const chunks = record("COM3").rawChunks;
    expect(chunks).toHaveLength(10_000);
    expect(chunks[0]?.ts).toBe(5);
    expect(chunks[9_999]?.ts).toBe(10_004);
  });

  it("echoes a send as one tx line with its written bytes, leaving an unfinished received line alone", () => {
    store().addSession("COM3", settings);
    store().appendDataBatch([item("COM3", "partial", 1)]);
    store().appendTx("COM3", "AT\nX", 2, [0x41, 0x54, 0x0a, 0x58]);
    const r = record("COM3");
    expect(r.lines).toEqual([{ ts: 2, data: "AT\nX", lineIndex: 0, direction: "tx" }]);
    expect(asHex(r.rawChunks)[1]).toEqual({ hex: "41 54 0A 58", ts: 2, direction: "tx" });
    expect(r).toMatchObject({ lineBuffer: "partial", txBytes: 4, rxBytes: 7, nextLineIndex: 1, _v: 2 });
    store().appendDataBatch([item("COM3", " done\n", 3)]);
    expect(record("COM3").lines[1]).toEqual({ ts: 3, data: "partial done", lineIndex: 1, direction: "rx" });
  });

  // The line shows what the user typed; the raw chunk holds what went to the port.
  it.each([
    { sent: "hex input", text: "01 03 00 00", written: [0x01, 0x03, 0x00, 0x00], hex: "01 03 00 00" },
    { sent: "a control key", text: "^C", written: [0x03], hex: "03" },
    { sent: "text with its line ending", text: "AT", written: [0x41, 0x54, 0x0d, 0x0a], hex: "41 54 0D 0A" },
  ])("keeps the bytes written for $sent in the tx raw chunk", ({ text, written, hex }) => {
    store().addSession("COM3", settings);
    store().appendTx("COM3", text, 5, Uint8Array.from(written));
    const r = record("COM3");
    expect(r.lines.at(-1)).toMatchObject({ data: text, direction: "tx" });
    expect(asHex(r.rawChunks).at(-1)).toEqual({ hex, ts: 5, direction: "tx" });
    expect(r.txBytes).toBe(text.length);
  });

  it("restarts numbering after clearBuffer but keeps the counters", () => {
    store().addSession("COM3", settings);
    store().appendDataBatch([item("COM3", "a\nb\n")]);
    store().appendTx("COM3", "hi", 1, [0x68, 0x69]);
    const before = record("COM3");
    store().clearBuffer("COM3");
    const cleared = record("COM3");
    expect(cleared).toMatchObject({ lines: [], rawChunks: [], lineBuffer: "", nextLineIndex: 0, rxBytes: 4, txBytes: 2 });
    expect(cleared._v).toBe(before._v + 1);
    expect(cleared.connectedAt).toBe(before.connectedAt);
    expect(cleared.lines).not.toBe(before.lines);
    store().appendDataBatch([item("COM3", "c\n")]);
    expect(record("COM3").lines[0]?.lineIndex).toBe(0);
  });

  it.each<[string, () => void]>([
    ["setStatus", () => store().setStatus("COM3", "waiting")],
    ["updateBaudRate", () => store().updateBaudRate("COM3", 115200)],
  ])("%s changes its field without raising the change counter", (_name, act) => {
    store().addSession("COM3", settings);
    act();
    expect(record("COM3")._v).toBe(0);
  });

  it.each<[string, string[], string, string[]]>([
    ["plain keys", ["B", "A", "C"], "A", ["B", "C"]],
    ["integer-like keys after others", ["/dev/ttyUSB0", "2024", "0", "Inbox/x"], "0", ["/dev/ttyUSB0", "2024", "Inbox/x"]],
    ["integer-like keys out of numeric order", ["10", "2", "COM3", "1"], "COM3", ["10", "2", "1"]],
  ])("keeps tabs in insertion order and removes by key: %s", (_name, added, removed, expected) => {
    for (const key of added) store().addSession(key, settings);
    store().setStatus(added[0] ?? "", "waiting");
    store().appendDataBatch(added.map((key) => item(key, "x\n")));
    store().removeSession(removed);
    expect([...store().sessions.keys()]).toEqual(expected);
  });
});

describe("reopened recordings", () => {
  it("holds the whole log with the fixed settings and totals per direction", () => {
    const { lines, rawChunks } = buildHistoricalLines([
      { ts: 100, data: "hello\r\n", dir: "rx", hex: "68" },
      { ts: 200, data: "AT\n", dir: "tx", hex: null },
      { ts: 300, data: "tail", dir: "rx", hex: null },
    ]);
    store().loadHistoricalSession("Inbox/run 1", "run 1", lines, rawChunks);
    const r = record("Inbox/run 1");
    expect(r).toMatchObject({
      portName: "Inbox/run 1",
      displayName: "run 1",
      status: "historical",
      baudRate: 0,
      dataBits: 8,
      parity: "none",
      stopBits: 1,
      flowControl: "none",
      connectedAt: 100,
      rxBytes: "hello".length + "tail".length,
      txBytes: 2,
      nextLineIndex: 3,
      _v: 0,
    });
    expect(r.lines.map((l) => l.data)).toEqual(["hello", "AT", "tail"]);
    expect(r.rawChunks).toHaveLength(1);
  });

  it("uses the load time and index 0 for an empty log", () => {
    const before = Date.now();
    store().loadHistoricalSession("Inbox/empty", "empty", []);
    const r = record("Inbox/empty");
    expect(r.nextLineIndex).toBe(0);
    expect(r.rawChunks).toEqual([]);
    expect(r.connectedAt).toBeGreaterThanOrEqual(before);
  });

  it("follow a rename or move of their folder, in their places among the tabs; live sessions stay", () => {
    store().loadHistoricalSession("Inbox/reopen-1", "reopen 1", []);
    store().addSession("Inbox", settings);
    store().loadHistoricalSession("Inbox/reopen-10", "reopen 10", []);
    store().loadHistoricalSession("Inbox/deep/run", "run", []);
    const steps: Array<[string, string, Array<[string, string | undefined]>]> = [
      // The folder itself renamed: its tab takes the new folder name.
      ["Inbox/reopen-1", "Inbox/bench", [["Inbox/bench", "bench"], ["Inbox", undefined], ["Inbox/reopen-10", "reopen 10"], ["Inbox/deep/run", "run"]]],
      // A folder holding it moved: the name stays; a live session named like the folder stays.
      ["Inbox/deep", "Archive/deep", [["Inbox/bench", "bench"], ["Inbox", undefined], ["Inbox/reopen-10", "reopen 10"], ["Archive/deep/run", "run"]]],
      ["Inbox", "Kept", [["Kept/bench", "bench"], ["Inbox", undefined], ["Kept/reopen-10", "reopen 10"], ["Archive/deep/run", "run"]]],
    ];
    for (const [from, to, tabs] of steps) {
      store().followFolderMove(from, to);
      expect([...store().sessions].map(([key, r]) => [key, r.displayName])).toEqual(tabs);
      for (const [key] of tabs) if (key !== "Inbox") expect(record(key).portName).toBe(key);
    }
    expect(store().followFolderMove("Elsewhere", "Moved").size).toBe(0);
  });

  it("is not capped at the live limit", () => {
    const lines = Array.from({ length: 150_000 }, (_, i) => ({ ts: i, data: "x", lineIndex: i, direction: "rx" as const }));
    store().loadHistoricalSession("big", "big", lines);
    expect(record("big").lines).toHaveLength(150_000);
    expect(record("big").nextLineIndex).toBe(150_000);
  });
});

describe("raw chunks as bytes", () => {
  let seq = 0;
  const payload = (port: string, hex: string, ts: number) =>
    mustDecode(receivedChunk, { port, data: "", hex, ts, seq: ++seq, line: null, recording: 0 });
  const fold = (...payloads: ReturnType<typeof payload>[]) => {
    const queue = new ChunkQueue();
    for (const p of payloads) queue.push(p);
    store().appendDataBatch(queue.take());
  };

  it.each<[string, string, number[]]>([
    ["text bytes", "41 54 0D 0A", [0x41, 0x54, 0x0d, 0x0a]],
    ["invalid UTF-8 and NUL", "00 C3 28 FF", [0x00, 0xc3, 0x28, 0xff]],
    ["lower-case hex", "de ad be ef", [0xde, 0xad, 0xbe, 0xef]],
    ["no bytes", "", []],
  ])("keeps an event's %s as the bytes its hex text names", (_, hex, bytes) => {
    store().addSession("COM3", settings);
    fold(payload("COM3", hex, 7));
    const [chunk] = record("COM3").rawChunks;
    expect(chunk?.bytes).toBeInstanceOf(Uint8Array);
    expect([...(chunk?.bytes ?? [])]).toEqual(bytes);
    expect(chunk).toMatchObject({ ts: 7, direction: "rx" });
  });

  it("gives back the event's hex text for every byte value, and keeps received and sent chunks apart", () => {
    const all = Array.from({ length: 256 }, (_, b) => b);
    store().addSession("COM3", settings);
    fold(payload("COM3", bytesToHex(all.slice(0, 128)), 1));
    store().appendTx("COM3", "poll", 2, Uint8Array.of(0x01, 0x03));
    fold(payload("COM3", bytesToHex(all.slice(128)), 3));
    expect(asHex(record("COM3").rawChunks)).toEqual([
      { hex: bytesToHex(all.slice(0, 128)), ts: 1, direction: "rx" },
      { hex: "01 03", ts: 2, direction: "tx" },
      { hex: bytesToHex(all.slice(128)), ts: 3, direction: "rx" },
    ]);
  });

  it("copies the written bytes of a send, so a caller reusing its buffer changes no chunk", () => {
    store().addSession("COM3", settings);
    const written = Uint8Array.of(0x41, 0x42);
    store().appendTx("COM3", "AB", 1, written);
    written[0] = 0xff;
    expect(asHex(record("COM3").rawChunks)).toEqual([{ hex: "41 42", ts: 1, direction: "tx" }]);
  });

  it("keeps the newest 10,000 chunks of received and sent bytes, each chunk whole", () => {
    store().addSession("COM3", settings);
    const hexOf = (i: number) => bytesToHex([i & 255, (i >> 8) & 255, 0x0a]);
    fold(...Array.from({ length: 9_999 }, (_, i) => payload("COM3", hexOf(i), i)));
    store().appendTx("COM3", "x", 9_999, Uint8Array.of(0x78));
    fold(...Array.from({ length: 3 }, (_, i) => payload("COM3", hexOf(10_000 + i), 10_000 + i)));
    const chunks = asHex(record("COM3").rawChunks);
    expect(chunks).toHaveLength(10_000);
    expect(chunks[0]).toEqual({ hex: hexOf(3), ts: 3, direction: "rx" });
    expect(chunks.at(-4)).toEqual({ hex: "78", ts: 9_999, direction: "tx" });
    expect(chunks.at(-1)).toEqual({ hex: hexOf(10_002), ts: 10_002, direction: "rx" });
    expect(record("COM3").chunkCount).toBe(10_003);
  });
});
