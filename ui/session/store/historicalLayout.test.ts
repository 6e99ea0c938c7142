// A reopened recording against the live pane it was recorded from: the same session is played into
// the live store (as the window folds it) and into log records (as the program writes them), and the
// lines built from the records keep every send on a line of its own, in the direction it went.
import { describe, expect, it } from "vitest";
import type { LogEntry } from "../../bindings/records";
import { bytesToHex } from "../../common/hex";
import { textToBytes } from "../bytes";
import { applyEchoBytes, applyEchoKey } from "../input/rawEcho";
import { rawKeyBytes } from "../input/rawKeyBytes";
import { controlKeySend, parseHexInput, planSend } from "../input/inputEncoding";
import { buildHistoricalLines } from "./lineSplitting";
import { appendTxTo, clearedRecord, foldDataBatch, historicalRecord, newLiveRecord } from "./sessionStore";
import type { SessionRecord } from "./sessionTypes";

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
  let rawEcho = "";
  let rawWritten: number[] = [];
  const log: LogEntry[] = [];
  let ts = 1000;
  const sent = (bytes: ArrayLike<number>, text?: string) =>
    log.push({ ts: ++ts, data: text ?? bytesToHex(bytes), dir: "tx", hex: bytesToHex(bytes) });
  const echo = (text: string, written: ArrayLike<number>) => (live = appendTxTo(live, text, ts, written));
  for (const step of steps) {
    if ("rx" in step) {
      const bytes = textToBytes(step.rx);
      log.push({ ts: ++ts, data: step.rx, dir: "rx", hex: bytesToHex(bytes) });
      live = foldDataBatch(new Map([[KEY, live]]), [{ portName: KEY, data: step.rx, bytes, ts }]).get(KEY)!;
    } else if ("typed" in step) {
      const plan = planSend(step.typed, false, step.ending);
      if (plan.kind !== "text") throw new Error("not a text send");
      sent(textToBytes(plan.data), plan.data);
      echo(plan.echo, textToBytes(plan.data));
    } else if ("typedHex" in step) {
      const plan = planSend(step.typedHex, true, "\r\n");
      if (plan.kind !== "bytes") throw new Error("not a hex send");
      sent(plan.bytes);
      echo(plan.echo, plan.bytes);
    } else if ("ctrl" in step) {
      const control = controlKeySend({ ctrlKey: true, key: step.ctrl });
      if (!control) throw new Error("not a control key");
      sent(control.bytes);
      echo(control.echo, control.bytes);
    } else if ("rawKeys" in step) {
      // Raw mode sends every key by itself; the pane echoes the typed text once Enter ends it.
      for (const key of [...step.rawKeys, "Enter"]) {
        const event = { key, ctrlKey: false, metaKey: false, altKey: false };
        const bytes = rawKeyBytes(event, step.ending) ?? [];
        sent(bytes);
        const next = applyEchoKey(rawEcho, event);
        const written = applyEchoBytes(rawWritten, event, bytes);
        rawEcho = next.buffer;
        rawWritten = written.pending;
        if (next.line !== undefined) echo(next.line, written.line ?? []);
      }
    } else if ("file" in step) {
      // The file sender's chunks are not echoed.
      const bytes = textToBytes(step.file);
      for (let at = 0; at < bytes.length; at += step.chunk) sent(bytes.subarray(at, at + step.chunk));
    } else if ("macro" in step) {
      sent(textToBytes(step.macro), step.macro);
      echo(step.macro, textToBytes(step.macro));
    } else if ("macroHex" in step) {
      const bytes = parseHexInput(step.macroHex) ?? [];
      sent(bytes);
      echo(step.macroHex, bytes);
    } else {
      live = clearedRecord(live);
    }
  }
  return { live, log };
}

const shown = (record: Pick<SessionRecord, "lines">) => record.lines.map((l) => `${l.direction} ${l.data}`);

/**
 * Sessions with sends in every mode. `agrees`: the live pane shows exactly these lines too (after a
 * clear, the lines since the clear); otherwise the live pane shows the sends in the form the user
 * typed them, and the recording as the bytes that went out.
 */
const SESSIONS: Array<{ name: string; steps: Step[]; reopened: string[]; agrees: boolean }> = [
  {
    name: "a hex send between the halves of a received line",
    steps: [{ rx: "boot\r\n[INF" }, { typedHex: "6C" }, { rx: "O] ready\r\n" }],
    reopened: ["rx boot", "tx 6C", "rx [INFO] ready"],
    agrees: true,
  },
  {
    name: "a hex send followed by a received line",
    steps: [{ rx: "a\n" }, { typedHex: "01 03 00" }, { rx: "[INFO] x\n" }],
    reopened: ["rx a", "tx 01 03 00", "rx [INFO] x"],
    agrees: true,
  },
  {
    name: "text sent without a line ending",
    steps: [{ rx: "ok\n" }, { typed: "reset", ending: "" }, { rx: "boot\n" }],
    reopened: ["rx ok", "tx reset", "rx boot"],
    agrees: true,
  },
  {
    name: "text sent with a lone CR",
    steps: [{ typed: "reset", ending: "\r" }, { rx: "boot\n" }],
    reopened: ["tx reset", "rx boot"],
    agrees: true,
  },
  {
    name: "received text without a line end, then a sent line",
    steps: [{ rx: "> prompt" }, { typed: "reset", ending: "\r\n" }, { rx: " done\r\n" }],
    reopened: ["tx reset", "rx > prompt done"],
    agrees: true,
  },
  {
    name: "text with LF after a line still being received",
    steps: [{ rx: "x\nhalf" }, { typed: "AT", ending: "\n" }, { typed: "AT+GMR", ending: "\n" }, { rx: " line\n" }],
    reopened: ["rx x", "tx AT", "tx AT+GMR", "rx half line"],
    agrees: true,
  },
  {
    name: "macros without a line end, as text and as hex",
    steps: [{ rx: "[I" }, { macro: "AT+RST" }, { macroHex: "0D 0A" }, { rx: "NFO] up\n" }],
    reopened: ["tx AT+RST", "tx 0D 0A", "rx [INFO] up"],
    agrees: true,
  },
  {
    name: "a cleared buffer between sends",
    steps: [{ rx: "one\n" }, { typed: "a", ending: "\n" }, { clear: true }, { rx: "two\n" }, { typedHex: "FF" }, { rx: "three\n" }],
    reopened: ["rx one", "tx a", "rx two", "tx FF", "rx three"],
    agrees: true,
  },
  {
    name: "Ctrl+C in the middle of a received line",
    steps: [{ rx: "running" }, { ctrl: "c" }, { rx: "\n^C caught\n" }],
    reopened: ["tx 03", "rx running", "rx ^C caught"],
    agrees: false,
  },
  {
    name: "raw keys, one record per key",
    steps: [{ rx: "login: " }, { rawKeys: ["a", "t"], ending: "\r\n" }, { rx: "\r\nwelcome\r\n" }],
    reopened: ["tx 61", "tx 74", "tx 0D 0A", "rx login: ", "rx welcome"],
    agrees: false,
  },
  {
    name: "a file sent in chunks while a line is received",
    steps: [{ rx: "rea" }, { file: "hello\n", chunk: 4 }, { rx: "dy\n" }],
    reopened: ["tx 68 65 6C 6C", "tx 6F 0A", "rx ready"],
    agrees: false,
  },
];

describe("a reopened recording's lines", () => {
  it.each(SESSIONS)("$name", ({ steps, reopened, agrees }) => {
    const { live, log } = play(steps);
    const { lines } = buildHistoricalLines(log);
    expect(shown({ lines })).toEqual(reopened);
    expect(lines.map((l) => l.lineIndex)).toEqual(reopened.map((_, i) => i));
    if (agrees) {
      expect(shown(live)).toEqual(reopened.slice(reopened.length - live.lines.length));
      // The counters agree too, so the reopened TX figure is what was sent, nothing received.
      const record = historicalRecord("Inbox/s", "s", lines, [], 0);
      expect(record.txBytes).toBe(live.txBytes);
    }
  });

  it("counts only sent text as sent when a long received text without a line end precedes a send", () => {
    const { log } = play([{ rx: "x".repeat(931) }, { typed: "reset", ending: "\r\n" }, { rx: "\n" }]);
    const record = historicalRecord("Inbox/s", "s", buildHistoricalLines(log).lines, [], 0);
    expect({ tx: record.txBytes, rx: record.rxBytes }).toEqual({ tx: 5, rx: 931 });
  });
});
