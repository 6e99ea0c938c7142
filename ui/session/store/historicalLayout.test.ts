// A reopened recording against the live pane it was recorded from: the same session is played into
// the live store (as every window folds it: received chunks and the sends the native side tells of,
// each numbered as the program numbers it) and into log records (as the program writes them). The
// lines built from the records keep every send on a line of its own, in the direction it went, and the
// live pane shows the same lines under the same recording numbers, whatever control sent them.
import { describe, expect, it } from "vitest";
import type { LogEntry } from "../../bindings/records";
import { bytesToHex } from "../../common/hex";
import { textToBytes } from "../bytes";
import { rawKeyBytes } from "../input/rawKeyBytes";
import { controlKeySend, parseHexInput, planSend } from "../input/inputEncoding";
import { buildHistoricalLines } from "./lineSplitting";
import { clearedRecord, foldDataBatch, historicalRecord, newLiveRecord } from "./sessionStore";
import type { DataBatchItem, SessionRecord } from "./sessionTypes";

const KEY = "/dev/pts/9";
const SETTINGS = { baudRate: 115200, dataBits: 8, parity: "none", stopBits: 1, flowControl: "none" };

/** One thing that happens in a session, in the words of the control that did it. */
type Step =
  | { rx: string }
  | { typed: string; ending: string }
  | { typedHex: string }
  | { ctrl: string }
  | { rawKeys: string[]; ending: string }
  | { file: string; chunk: number }
  | { macro: string }
  | { macroHex: string }
  | { clear: true };

/** The live record and the log records of a session played step by step. */
function play(steps: readonly Step[]): { live: SessionRecord; log: LogEntry[] } {
  let live = newLiveRecord(KEY, SETTINGS, 0);
  const log: LogEntry[] = [];
  let ts = 1000;
  let seq = 0;
  // The program's count of the recording's lines: one per sent record, one per received line feed.
  let recorded = 0;
  const fold = (item: Omit<DataBatchItem, "mark">, lines: number) => {
    const mark = { seq: ++seq, line: recorded, recording: 1 };
    recorded += lines;
    live = foldDataBatch(new Map([[KEY, live]]), [{ ...item, mark }]).get(KEY)!;
  };
  // Every send, whichever control made it, is recorded and told to every window as the same record.
  const sent = (bytes: ArrayLike<number>, text?: string) => {
    const data = text ?? bytesToHex(bytes);
    log.push({ ts: ++ts, data, dir: "tx", hex: bytesToHex(bytes) });
    fold({ portName: KEY, data, bytes: Uint8Array.from(bytes), ts, direction: "tx" }, 1);
  };
  for (const step of steps) {
    if ("rx" in step) {
      const bytes = textToBytes(step.rx);
      log.push({ ts: ++ts, data: step.rx, dir: "rx", hex: bytesToHex(bytes) });
      fold({ portName: KEY, data: step.rx, bytes, ts }, step.rx.split("\n").length - 1);
    } else if ("typed" in step) {
      const plan = planSend(step.typed, false, step.ending);
      if (plan.kind !== "text") throw new Error("not a text send");
      sent(textToBytes(plan.data), plan.data);
    } else if ("typedHex" in step) {
      const plan = planSend(step.typedHex, true, "\r\n");
      if (plan.kind !== "bytes") throw new Error("not a hex send");
      sent(plan.bytes);
    } else if ("ctrl" in step) {
      const control = controlKeySend({ ctrlKey: true, key: step.ctrl });
      if (!control) throw new Error("not a control key");
      sent(control.bytes);
    } else if ("rawKeys" in step) {
      // Raw mode sends every key by itself.
      for (const key of [...step.rawKeys, "Enter"]) {
        sent(rawKeyBytes({ key, ctrlKey: false, metaKey: false, altKey: false }, step.ending) ?? []);
      }
    } else if ("file" in step) {
      const bytes = textToBytes(step.file);
      for (let at = 0; at < bytes.length; at += step.chunk) sent(bytes.subarray(at, at + step.chunk));
    } else if ("macro" in step) {
      sent(textToBytes(step.macro), step.macro);
    } else if ("macroHex" in step) {
      sent(parseHexInput(step.macroHex) ?? []);
    } else {
      live = clearedRecord(live);
    }
  }
  return { live, log };
}

const shown = (record: Pick<SessionRecord, "lines">) => record.lines.map((l) => `${l.direction} ${l.data}`);

/** Sessions with sends in every mode, and the lines their recording holds. */
const SESSIONS: Array<{ name: string; steps: Step[]; reopened: string[] }> = [
  {
    name: "a hex send between the halves of a received line",
    steps: [{ rx: "boot\r\n[INF" }, { typedHex: "6C" }, { rx: "O] ready\r\n" }],
    reopened: ["rx boot", "tx 6C", "rx [INFO] ready"],
  },
  {
    name: "a hex send followed by a received line",
    steps: [{ rx: "a\n" }, { typedHex: "01 03 00" }, { rx: "[INFO] x\n" }],
    reopened: ["rx a", "tx 01 03 00", "rx [INFO] x"],
  },
  {
    name: "text sent without a line ending",
    steps: [{ rx: "ok\n" }, { typed: "reset", ending: "" }, { rx: "boot\n" }],
    reopened: ["rx ok", "tx reset", "rx boot"],
  },
  {
    name: "text sent with a lone CR",
    steps: [{ typed: "reset", ending: "\r" }, { rx: "boot\n" }],
    reopened: ["tx reset", "rx boot"],
  },
  {
    name: "received text without a line end, then a sent line",
    steps: [{ rx: "> prompt" }, { typed: "reset", ending: "\r\n" }, { rx: " done\r\n" }],
    reopened: ["tx reset", "rx > prompt done"],
  },
  {
    name: "text with LF after a line still being received",
    steps: [{ rx: "x\nhalf" }, { typed: "AT", ending: "\n" }, { typed: "AT+GMR", ending: "\n" }, { rx: " line\n" }],
    reopened: ["rx x", "tx AT", "tx AT+GMR", "rx half line"],
  },
  {
    name: "macros without a line end, as text and as hex",
    steps: [{ rx: "[I" }, { macro: "AT+RST" }, { macroHex: "0D 0A" }, { rx: "NFO] up\n" }],
    reopened: ["tx AT+RST", "tx 0D 0A", "rx [INFO] up"],
  },
  {
    name: "a cleared buffer between sends",
    steps: [{ rx: "one\n" }, { typed: "a", ending: "\n" }, { clear: true }, { rx: "two\n" }, { typedHex: "FF" }, { rx: "three\n" }],
    reopened: ["rx one", "tx a", "rx two", "tx FF", "rx three"],
  },
  {
    name: "Ctrl+C in the middle of a received line",
    steps: [{ rx: "running" }, { ctrl: "c" }, { rx: "\n^C caught\n" }],
    reopened: ["tx 03", "rx running", "rx ^C caught"],
  },
  {
    name: "raw keys, one record per key",
    steps: [{ rx: "login: " }, { rawKeys: ["a", "t"], ending: "\r\n" }, { rx: "\r\nwelcome\r\n" }],
    reopened: ["tx 61", "tx 74", "tx 0D 0A", "rx login: ", "rx welcome"],
  },
  {
    name: "a file sent in chunks while a line is received",
    steps: [{ rx: "rea" }, { file: "hello\n", chunk: 4 }, { rx: "dy\n" }],
    reopened: ["tx 68 65 6C 6C", "tx 6F 0A", "rx ready"],
  },
];

describe("a reopened recording's lines", () => {
  it.each(SESSIONS)("$name", ({ steps, reopened }) => {
    const { live, log } = play(steps);
    const { lines } = buildHistoricalLines(log);
    expect(shown({ lines })).toEqual(reopened);
    expect(lines.map((l) => l.lineIndex)).toEqual(reopened.map((_, i) => i));
    // The live pane shows the same lines (after a clear, those since), each under its recording number.
    const since = reopened.length - live.lines.length;
    expect(shown(live)).toEqual(reopened.slice(since));
    expect(live.lines.map((l) => l.recordLine)).toEqual(reopened.slice(since).map((_, i) => since + i));
    // The counters agree too, so the reopened TX figure is what was sent, nothing received.
    const record = historicalRecord("Inbox/s", "s", lines, [], 0);
    expect(record.txBytes).toBe(live.txBytes);
  });

  it("counts only sent text as sent when a long received text without a line end precedes a send", () => {
    const { log } = play([{ rx: "x".repeat(931) }, { typed: "reset", ending: "\r\n" }, { rx: "\n" }]);
    const record = historicalRecord("Inbox/s", "s", buildHistoricalLines(log).lines, [], 0);
    expect({ tx: record.txBytes, rx: record.rxBytes }).toEqual({ tx: 5, rx: 931 });
  });
});
