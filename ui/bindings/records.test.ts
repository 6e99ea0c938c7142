import { describe, expect, it } from "vitest";
import type { Decoder } from "./decode";
import * as records from "./records";

interface RecordCase {
  decoder: Decoder<unknown>;
  /** A record as the native side writes it. */
  good: Record<string, unknown>;
  /** Other forms the native side writes (null where a field may be null, optional fields left out). */
  alsoGood?: Record<string, unknown>[];
  /** Fields the record may leave out. */
  optional?: string[];
  /** Per field, a value of the wrong kind. */
  wrong: Record<string, unknown>;
}

const comment = { id: "c1", line: 3, linePreview: "boot", text: "look", createdAt: 10, updatedAt: 11 };
const macro = { id: "m1", label: "Reset", payload: "AT+RST", mode: "text", color: 2, group: null };
const node = { id: "n1", name: "run 1", nodeType: "session", children: [], sessionId: "s", portName: "COM3", startedAt: 5 };
const settings = { baudRate: 115200, dataBits: 8, parity: "none", stopBits: 1, flowControl: "none" };

const cases: Record<string, RecordCase> = {
  portListItem: { decoder: records.portListItem, good: { name: "COM3", port_type: "USB" }, wrong: { name: 3, port_type: null } },
  serialDataPayload: {
    decoder: records.serialDataPayload,
    good: { port: "COM3", data: "A", hex: "41", ts: 1, seq: 5, line: null, recording: 0 },
    wrong: { port: 1, data: null, hex: [], ts: "1", seq: "5", line: "2", recording: null },
  },
  serialDataBytesPayload: {
    decoder: records.serialDataBytesPayload,
    good: { port: "COM3", base64: "QQ==", ts: 1, seq: 5, line: 12, recording: 1 },
    wrong: { port: {}, base64: 65, ts: null, seq: null, line: [], recording: "1" },
  },
  serialDataDroppedPayload: {
    decoder: records.serialDataDroppedPayload,
    good: { port: "COM3", bytes: 512, ts: 9 },
    wrong: { port: null, bytes: "512", ts: true },
  },
  logEntry: {
    decoder: records.logEntry,
    good: { ts: 1, data: "ok", dir: "rx", hex: "6F 6B" },
    alsoGood: [{ ts: 1, data: "ok", dir: "tx", hex: null }],
    wrong: { ts: "1", data: 1, dir: null, hex: 6 },
  },
  vaultNode: {
    decoder: records.vaultNode,
    good: { ...node, nodeType: "folder", children: [node], sessionId: null, portName: null, startedAt: null },
    alsoGood: [node],
    wrong: { id: 1, name: null, nodeType: "file", children: {}, sessionId: 2, portName: [], startedAt: "5" },
  },
  comment: {
    decoder: records.comment,
    good: comment,
    wrong: { id: null, line: "3", linePreview: 1, text: false, createdAt: "10", updatedAt: null },
  },
  macro: {
    decoder: records.macro,
    good: { ...macro, runMode: "interval", triggerPattern: "OK", triggerIsRegex: false, intervalMs: 500, repeatCount: 3 },
    alsoGood: [macro, { ...macro, color: null, group: "Boot" }, { id: "m2", label: "", payload: "", mode: "hex" }],
    optional: ["color", "group", "runMode", "triggerPattern", "triggerIsRegex", "intervalMs", "repeatCount"],
    wrong: {
      id: 1,
      label: null,
      payload: [],
      mode: 0,
      color: "red",
      group: 4,
      runMode: null,
      triggerPattern: 1,
      triggerIsRegex: "yes",
      intervalMs: "500",
      repeatCount: null,
    },
  },
  wsStatus: {
    decoder: records.wsStatus,
    good: { bind_error: "Port 8765 is in use", client_count: 0, port: 8765 },
    alsoGood: [{ client_count: 2, port: 8765 }],
    optional: ["bind_error"],
    wrong: { bind_error: null, client_count: "0", port: "8765" },
  },
  serialErrorPayload: {
    decoder: records.serialErrorPayload,
    good: { error: "Connection lost", port: "COM3" },
    wrong: { error: null, port: 3 },
  },
  recordingErrorPayload: {
    decoder: records.recordingErrorPayload,
    good: { error: "No space left on device", port: "COM3" },
    wrong: { error: 28, port: null },
  },
  recordingChangedPayload: {
    decoder: records.recordingChangedPayload,
    good: { port: "COM3", relFolderPath: "Bench/run 1" },
    alsoGood: [{ port: "COM3", relFolderPath: null }],
    wrong: { port: null, relFolderPath: 1 },
  },
  sessionClosedPayload: {
    decoder: records.sessionClosedPayload,
    good: { openingId: 3, port: "COM3", reason: "closed" },
    alsoGood: [{ openingId: 3, port: "COM3", reason: "lost" }],
    wrong: { openingId: null, port: 3, reason: "gone" },
  },
  folderChangedPayload: {
    decoder: records.folderChangedPayload,
    good: { relFolderPath: "Bench/run 1" },
    wrong: { relFolderPath: null },
  },
  vaultItemMovedPayload: {
    decoder: records.vaultItemMovedPayload,
    good: { from: "Inbox/reopen-1", to: "Inbox/run 2" },
    wrong: { from: 3, to: null },
  },
  commentsAt: {
    decoder: records.commentsAt,
    good: { relFolderPath: "Bench/run 1", comments: [comment] },
    alsoGood: [{ relFolderPath: "", comments: [] }],
    wrong: { relFolderPath: [], comments: [{ ...comment, line: null }] },
  },
  recordingResumedPayload: { decoder: records.recordingResumedPayload, good: { port: "COM3" }, wrong: { port: 3 } },
  serialDisconnectedPayload: {
    decoder: records.serialDisconnectedPayload,
    good: { session_key: "COM3" },
    wrong: { session_key: null },
  },
  serialReconnectedPayload: {
    decoder: records.serialReconnectedPayload,
    good: { port: "COM4", session_key: "COM3" },
    wrong: { port: 4, session_key: {} },
  },
  wsBindErrorPayload: {
    decoder: records.wsBindErrorPayload,
    good: { error: "Address in use", port: 8765 },
    wrong: { error: null, port: "8765" },
  },
  openSession: {
    decoder: records.openSession,
    good: {
      portName: "COM3",
      ...settings,
      relFolderPath: "Auto Log/COM3_x",
      lastRelFolderPath: "Auto Log/COM3_x",
      status: "connected",
      openingId: 7,
      openedAt: 1700000000000,
    },
    alsoGood: [
      { portName: "COM3", ...settings, relFolderPath: null, lastRelFolderPath: null, status: "waiting", openingId: 1, openedAt: 0 },
    ],
    wrong: {
      portName: null,
      baudRate: "115200",
      dataBits: null,
      parity: 0,
      stopBits: "1",
      flowControl: false,
      relFolderPath: 7,
      lastRelFolderPath: false,
      status: "open",
      openingId: "7",
      openedAt: null,
    },
  },
  notice: {
    decoder: records.notice,
    good: { id: "n1", severity: "warning", title: "Title", body: "Body", url: "https://example.com", link_label: "Read", confirm_label: "Done" },
    alsoGood: [{ id: "n2", severity: "critical", title: "T", body: "", url: null, link_label: null, confirm_label: null }],
    wrong: { id: 1, severity: "urgent", title: null, body: [], url: 5, link_label: {}, confirm_label: false },
  },
  updaterOffer: {
    decoder: records.updaterOffer,
    good: { version: "1.0.6", currentVersion: "1.0.5", date: "2025-03-01T10:00:00Z", body: "Fixes" },
    alsoGood: [{ version: "1.0.6", currentVersion: "1.0.5", date: null, body: null }],
    wrong: { version: 106, currentVersion: null, date: 1, body: [] },
  },
};

/** The record as its decoder should give it: the fields of the list and no others. */
function decodes(decoder: Decoder<unknown>, value: unknown): unknown {
  const decoded = decoder.decode(value);
  if (!decoded.ok) throw new Error(decoded.reason);
  return decoded.value;
}

describe.each(Object.entries(cases))("the %s decoder", (_name, { decoder, good, alsoGood = [], optional = [], wrong }) => {
  it.each([good, ...alsoGood].map((record) => [JSON.stringify(record), record]))("reads %s", (_text, record) => {
    expect(decodes(decoder, record)).toEqual(record);
  });

  it("lists a wrong value for each field of the good record, and no other", () => {
    expect(Object.keys(wrong).sort()).toEqual(Object.keys(good).sort());
  });

  it.each(Object.keys(good))("without %s", (field) => {
    const { [field]: _left, ...rest } = good;
    if (optional.includes(field)) expect(decodes(decoder, rest)).toEqual(rest);
    else expect(decoder.decode(rest)).toEqual({ ok: false, reason: `${field} is missing` });
  });

  it.each(Object.entries(wrong))("with %s of the wrong kind (%j)", (field, value) => {
    const decoded = decoder.decode({ ...good, [field]: value });
    expect(decoded.ok).toBe(false);
    if (!decoded.ok) expect(decoded.reason).toMatch(new RegExp(`^${field}\\b`));
  });

  it("leaves out fields the list does not name", () => {
    expect(decodes(decoder, { ...good, addedLater: 1, nested: { more: [] } })).toEqual(good);
  });

  it.each<[string, unknown]>([
    ["null", null],
    ["a list", [good]],
    ["a text", "{}"],
  ])("refuses %s in place of the record", (kind, value) => {
    expect(decoder.decode(value)).toEqual({ ok: false, reason: `it is ${kind}, not ${decoder.what}` });
  });
});

describe("reasons name where a record went wrong", () => {
  it.each<[string, Decoder<unknown>, unknown, string]>([
    ["an item of a list", records.portList, [{ name: "A", port_type: "" }, { port_type: "" }], "[1].name is missing"],
    ["a node deep in the tree", records.vaultTree, [{ ...node, children: [{ ...node, startedAt: "5" }] }], "[0].children[0].startedAt is a text, not a number or null"],
    ["a comment of an edit's answer", records.commentsAt, { relFolderPath: "", comments: [comment, { ...comment, id: 1 }] }, "comments[1].id is a number, not a text"],
    ["a text outside a literal union", records.openSession, { portName: "P", ...settings, relFolderPath: null, lastRelFolderPath: null, status: "open", openingId: 1, openedAt: 1 }, 'status is "open", not "connected" or "waiting"'],
    ["a list in place of a list of records", records.macroList, { macros: [] }, "it is an object, not a list of macros"],
  ])("%s", (_name, decoder, value, reason) => {
    expect(decoder.decode(value)).toEqual({ ok: false, reason });
  });
});

describe("the download event decoder", () => {
  it.each<[string, unknown]>([
    ["a start with its length", { event: "Started", data: { contentLength: 1234 } }],
    ["a start of unknown length", { event: "Started", data: {} }],
    ["a piece", { event: "Progress", data: { chunkLength: 512 } }],
    ["the end", { event: "Finished" }],
  ])("reads %s", (_name, message) => {
    expect(decodes(records.downloadEvent, message)).toEqual(message);
  });

  it.each<[string, unknown, string]>([
    ["no event name", { data: {} }, "event is missing"],
    ["an event it does not know", { event: "Paused" }, 'event is "Paused", not "Started" or "Progress" or "Finished"'],
    ["a piece without its length", { event: "Progress", data: {} }, "data.chunkLength is missing"],
    ["a start without its data", { event: "Started" }, "data is missing"],
    ["a length that is a text", { event: "Started", data: { contentLength: "1" } }, "data.contentLength is a text, not a number or null"],
  ])("refuses %s", (_name, message, reason) => {
    expect(records.downloadEvent.decode(message)).toEqual({ ok: false, reason });
  });
});
