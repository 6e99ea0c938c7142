import { describe, expect, it } from "vitest";
import type { Comment, LogEntry } from "../bindings/records";
import {
  csvField,
  decimalStamp,
  exportFilesOf,
  exportStem,
  highlightedNotesChoice,
  readExportSource,
  utcTimeText,
  type ExportFormat,
  type ExportSource,
  type NotesChoice,
} from "./sessionExport";

const EXPORT_DAY = new Date(Date.UTC(2025, 2, 7, 23, 59));
const RULE = "═".repeat(48);

const entry = (ts: number, data: string, dir = "rx"): LogEntry => ({ ts, data, dir, hex: null });
const comment = (line: number, text: string, id = `c_${line}`): Comment => ({
  id,
  line,
  linePreview: "",
  text,
  createdAt: 0,
  updatedAt: 0,
});

// 10:00:00.005 UTC on some day; a line split over two records, a sent command, a comma and a quote.
const T = 36_000_005;
const fixture: ExportSource = {
  entries: [entry(T, "temp="), entry(T + 20, "21,5\r\n"), entry(T + 100, "AT\r\n", "tx"), entry(T + 200, 'say "hi"\n')],
  comments: [comment(0, "first"), comment(2, 'old'), comment(2, 'he said "x"\nnext')],
  notes: "",
};

const run = (source: ExportSource, format: ExportFormat, notesChoice: NotesChoice = "none", name = "bench run") =>
  exportFilesOf(source, { format, notesChoice, name, now: EXPORT_DAY });

describe("time text", () => {
  it.each<[string, number, string]>([
    ["epoch is midnight", 0, "00:00:00.000"],
    ["time of day with milliseconds", T + 20, "10:00:00.025"],
    ["last millisecond of a day", 86_399_999, "23:59:59.999"],
    ["before the epoch", -1, "23:59:59.999"],
    ["beyond the Date range", 86_400_000 * 104_200_000 + 3_723_004, "01:02:03.004"],
    ["largest unsigned 64-bit stamp, as the page reads it (2^64)", 2 ** 64, "14:25:51.616"],
    ["not a number", Number.NaN, "--:--:--.---"],
  ])("%s", (_name, ts, text) => expect(utcTimeText(ts)).toBe(text));

  it("writes stamps in decimal digits, never in exponent form", () => {
    expect(decimalStamp(1_700_000_000_123)).toBe("1700000000123");
    expect(decimalStamp(1e21)).toBe("1000000000000000000000");
  });
});

describe("file names", () => {
  it.each<[string, string]>([
    ["motor-test_1", "serial_motor-test_1_2025-03-07"],
    ["boot log #2", "serial_boot_log__2_2025-03-07"],
    ["Café", "serial_Caf__2025-03-07"],
    ["a😀b", "serial_a__b_2025-03-07"],
    ["", "serial__2025-03-07"],
  ])("%j", (name, stem) => expect(exportStem(name, EXPORT_DAY)).toBe(stem));
});

describe("csvField", () => {
  it.each<[string, string]>([
    ["plain", "plain"],
    ["", ""],
    ["a,b", '"a,b"'],
    ['say "hi"', '"say ""hi"""'],
    ["a\rb", '"a\rb"'],
    ["a\nb", '"a\nb"'],
  ])("%j", (text, field) => expect(csvField(text)).toBe(field));
});

describe("plain-text export", () => {
  it("writes whole lines with direction marks and each line's last comment below it", () => {
    const [file, ...rest] = run(fixture, "txt");
    expect(rest).toEqual([]);
    expect(file?.fileName).toBe("serial_bench_run_2025-03-07.txt");
    expect(file?.text).toBe(
      [
        "[10:00:00.025]    temp=21,5",
        '         # ── Comment: "first"',
        "[10:00:00.105] TX AT",
        '[10:00:00.205]    say "hi"',
        '         # ── Comment: "he said "x"\nnext"',
      ].join("\n"),
    );
  });

  it("appends trimmed notes inline between rules", () => {
    const files = run({ ...fixture, entries: [entry(0, "x\n")], comments: [], notes: "\n  # Setup\n" }, "txt", "inline");
    expect(files).toEqual([
      {
        fileName: "serial_bench_run_2025-03-07.txt",
        text: `[00:00:00.000]    x\n\n${RULE}\nSESSION NOTES\n${RULE}\n# Setup\n${RULE}`,
      },
    ]);
  });

  it("exports an empty file for a session without records", () => {
    expect(run({ entries: [], comments: [], notes: "" }, "txt")[0]?.text).toBe("");
  });
});

describe("sends and comments in both formats", () => {
  // Hex and text sends amid received lines, and two comments made in the live pane: one on a hex send,
  // one made after a Clear Buffer restarted the live numbering at 0.
  const S = 7_200_000;
  const hexEntry = (ts: number, hex: string): LogEntry => ({ ts, data: hex, dir: "tx", hex });
  const live: ExportSource = {
    entries: [
      entry(S, "boot\r\n[INF"),
      hexEntry(S + 1, "6C"),
      entry(S + 2, "O] ready\r\n"),
      entry(S + 3, "temp=21\n> "),
      entry(S + 4, "reset\r\n", "tx"),
      entry(S + 5, "done\n"),
    ],
    comments: [
      { ...comment(1, "hex sent"), linePreview: "6C" },
      { ...comment(0, "after clear", "c_clr"), linePreview: "temp=21" },
    ],
    notes: "",
  };

  it.each<[ExportFormat, string[]]>([
    [
      "txt",
      [
        "[02:00:00.000]    boot",
        "[02:00:00.001] TX 6C",
        '         # ── Comment: "hex sent"',
        "[02:00:00.002]    [INFO] ready",
        "[02:00:00.003]    temp=21",
        '         # ── Comment: "after clear"',
        "[02:00:00.004] TX reset",
        "[02:00:00.005]    > done",
      ],
    ],
    [
      "csv",
      [
        "timestamp_ms,time,direction,data,comment",
        `${S},02:00:00.000,rx,boot,`,
        `${S + 1},02:00:00.001,tx,6C,hex sent`,
        `${S + 2},02:00:00.002,rx,[INFO] ready,`,
        `${S + 3},02:00:00.003,rx,temp=21,after clear`,
        `${S + 4},02:00:00.004,tx,reset,`,
        `${S + 5},02:00:00.005,rx,> done,`,
      ],
    ],
  ])("%s keeps each send on a line of its own and each comment below the line it was made on", (format, rows) => {
    expect(run(live, format)[0]?.text).toBe(rows.join("\n"));
  });
});

describe("CSV export", () => {
  it("writes a header and one quoted-where-needed row per line", () => {
    const [file] = run(fixture, "csv");
    expect(file?.fileName).toBe("serial_bench_run_2025-03-07.csv");
    expect(file?.text).toBe(
      [
        "timestamp_ms,time,direction,data,comment",
        `${T + 20},10:00:00.025,rx,"temp=21,5",first`,
        `${T + 100},10:00:00.105,tx,AT,`,
        `${T + 200},10:00:00.205,rx,"say ""hi""","he said ""x""\nnext"`,
      ].join("\n"),
    );
  });

  it("keeps a carriage return inside a line and quotes it", () => {
    const [file] = run({ entries: [entry(0, "a\rb\n")], comments: [], notes: "" }, "csv");
    expect(file?.text.split("\n")[1]).toBe('0,00:00:00.000,rx,"a\rb",');
  });

  it("formats a stamp outside the Date range instead of failing", () => {
    const [file] = run({ entries: [entry(2 ** 64, "late\n")], comments: [], notes: "" }, "csv");
    expect(file?.text.split("\n")[1]).toBe("18446744073709551616,14:25:51.616,rx,late,");
  });
});

describe("notes", () => {
  const withNotes = (notes: string): ExportSource => ({ entries: [], comments: [], notes });

  it.each<[string, ExportFormat, NotesChoice, string, string[]]>([
    ["separate with plain text", "txt", "separate", " n ", ["serial_s_2025-03-07.txt", "serial_s_2025-03-07_notes.md"]],
    ["inline left over from plain text goes separate in CSV", "csv", "inline", "n", ["serial_s_2025-03-07.csv", "serial_s_2025-03-07_notes.md"]],
    ["none", "txt", "none", "n", ["serial_s_2025-03-07.txt"]],
    ["white space only is no notes", "txt", "separate", " \n\t", ["serial_s_2025-03-07.txt"]],
    ["white space only is no notes inline", "csv", "separate", "  ", ["serial_s_2025-03-07.csv"]],
  ])("%s", (_name, format, choice, notes, names) => {
    const files = run(withNotes(notes), format, choice, "s");
    expect(files.map((f) => f.fileName)).toEqual(names);
    if (names.length === 2) expect(files[1]?.text).toBe(notes.trim());
  });

  it("highlights no CSV notes button for a left-over inline choice", () => {
    expect(highlightedNotesChoice("csv", "inline")).toBeNull();
    expect(highlightedNotesChoice("csv", "separate")).toBe("separate");
    expect(highlightedNotesChoice("txt", "inline")).toBe("inline");
  });
});

describe("reading the session", () => {
  const failing = () => Promise.reject(new Error("Vault not initialized"));

  it("counts each failed read as empty and reads notes only when wanted", async () => {
    let notesRead = false;
    const source = await readExportSource("Inbox/s", false, {
      readLog: failing,
      readComments: () => Promise.resolve([comment(0, "kept")]),
      readNotes: () => {
        notesRead = true;
        return Promise.resolve("n");
      },
    });
    expect(source).toEqual({ entries: [], comments: [comment(0, "kept")], notes: "" });
    expect(notesRead).toBe(false);
    expect(run(source, "csv")[0]?.text).toBe("timestamp_ms,time,direction,data,comment");
  });

  it("skips malformed records and comments instead of losing the export", async () => {
    const source = await readExportSource("Inbox/s", true, {
      readLog: () => Promise.resolve([{ ts: 5, data: "ok\n", dir: "tx", hex: null }, { ts: "x", data: 1 }, null, 7]),
      readComments: () => Promise.resolve({ not: "a list" }),
      readNotes: () => {
        throw new Error("thrown before any promise");
      },
    });
    expect(source).toEqual({ entries: [{ ts: 5, data: "ok\n", dir: "tx", hex: null }], comments: [], notes: "" });
    expect(run(source, "txt")[0]?.text).toBe("[00:00:00.005] TX ok");
  });
});
