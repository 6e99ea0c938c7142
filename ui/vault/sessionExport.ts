// Builds the files of a session export: a plain-text transcript or a CSV table with the line comments,
// and the notes inline or as a file of their own. Pure: the caller reads the session and downloads.
import type { Comment, LogEntry } from "../bindings/records";
import { buildHistoricalLines } from "../session/store/lineSplitting";
import { placeComments } from "./comments";
import type { SessionLine } from "../session/store/sessionTypes";

export type ExportFormat = "txt" | "csv";
export type NotesChoice = "none" | "inline" | "separate";

export interface ExportFile {
  fileName: string;
  text: string;
}

/** What the export reads of a session; a failed read gives the empty value. */
export interface ExportSource {
  entries: LogEntry[];
  comments: Comment[];
  notes: string;
}

export interface ExportReaders {
  readLog: (folder: string) => Promise<unknown>;
  readComments: (folder: string) => Promise<unknown>;
  readNotes: (folder: string) => Promise<unknown>;
}

const RULE = "═".repeat(48);
const MS_PER_DAY = 86_400_000;

/** Two-digit (or wider) zero-padded decimal. */
const pad = (n: number, width = 2) => String(n).padStart(width, "0");

/** "YYYY-MM-DD" of `now` in UTC. */
export function utcDateText(now: Date): string {
  return `${pad(now.getUTCFullYear(), 4)}-${pad(now.getUTCMonth() + 1)}-${pad(now.getUTCDate())}`;
}

/**
 * The UTC time of day of a stamp as "HH:MM:SS.mmm". Worked out by arithmetic rather than through Date,
 * so a stamp beyond the range Date accepts (log stamps are unsigned 64-bit) still formats.
 */
export function utcTimeText(ts: number): string {
  if (!Number.isFinite(ts)) return "--:--:--.---";
  const ms = ((Math.floor(ts) % MS_PER_DAY) + MS_PER_DAY) % MS_PER_DAY;
  const hours = Math.floor(ms / 3_600_000);
  const minutes = Math.floor(ms / 60_000) % 60;
  const seconds = Math.floor(ms / 1000) % 60;
  return `${pad(hours)}:${pad(minutes)}:${pad(seconds)}.${pad(ms % 1000, 3)}`;
}

/** A stamp in plain decimal digits, never in exponent form. */
export function decimalStamp(ts: number): string {
  return Number.isInteger(ts) ? BigInt(ts).toString() : String(ts);
}

/** Every UTF-16 unit other than an ASCII letter, digit, "_" or "-" becomes "_". */
export function safeFileName(name: string): string {
  return name.replace(/[^A-Za-z0-9_-]/g, "_");
}

export function exportStem(name: string, now: Date): string {
  return `serial_${safeFileName(name)}_${utcDateText(now)}`;
}

export function csvField(text: string): string {
  return /[",\n\r]/.test(text) ? `"${text.replaceAll('"', '""')}"` : text;
}

/** The notes choice that takes effect: CSV has no inline notes, so any notes go to their own file. */
export function effectiveNotesChoice(format: ExportFormat, choice: NotesChoice): NotesChoice {
  return format === "csv" && choice !== "none" ? "separate" : choice;
}

/** The notes button the dialog highlights; none for CSV when "inline" was left over from plain text. */
export function highlightedNotesChoice(format: ExportFormat, choice: NotesChoice): NotesChoice | null {
  return format === "csv" && choice === "inline" ? null : choice;
}

function transcriptText(lines: readonly SessionLine[], comments: ReadonlyMap<number, Comment>): string[] {
  const out: string[] = [];
  for (const line of lines) {
    out.push(`[${utcTimeText(line.ts)}] ${line.direction === "tx" ? "TX " : "   "}${line.data}`);
    const comment = comments.get(line.lineIndex);
    if (comment) out.push(`         # ── Comment: "${comment.text}"`);
  }
  return out;
}

function csvText(lines: readonly SessionLine[], comments: ReadonlyMap<number, Comment>): string {
  const rows = ["timestamp_ms,time,direction,data,comment"];
  for (const line of lines) {
    const comment = comments.get(line.lineIndex)?.text ?? "";
    rows.push(
      [decimalStamp(line.ts), utcTimeText(line.ts), line.direction, csvField(line.data), csvField(comment)].join(","),
    );
  }
  return rows.join("\n");
}

/** The files of one export in download order: the transcript or table, then the notes when separate. */
export function buildSessionExport(options: {
  lines: readonly SessionLine[];
  format: ExportFormat;
  name: string;
  comments: ReadonlyMap<number, Comment>;
  notes: string | null;
  notesChoice: NotesChoice;
  now: Date;
}): ExportFile[] {
  const { lines, format, comments, now } = options;
  const stem = exportStem(options.name, now);
  const notes = options.notes?.trim() ?? "";
  const choice = effectiveNotesChoice(format, options.notesChoice);
  const files: ExportFile[] = [];
  if (format === "txt") {
    let text = transcriptText(lines, comments).join("\n");
    if (notes !== "" && choice === "inline") text += `\n\n${RULE}\nSESSION NOTES\n${RULE}\n${notes}\n${RULE}`;
    files.push({ fileName: `${stem}.txt`, text });
  } else {
    files.push({ fileName: `${stem}.csv`, text: csvText(lines, comments) });
  }
  if (notes !== "" && choice === "separate") files.push({ fileName: `${stem}_notes.md`, text: notes });
  return files;
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/** Log records of an answer; an element of the wrong shape is skipped rather than failing the export. */
export function readLogEntries(value: unknown): LogEntry[] {
  if (!Array.isArray(value)) return [];
  const entries: LogEntry[] = [];
  for (const item of value) {
    if (!isRecord(item) || typeof item.data !== "string" || typeof item.ts !== "number") continue;
    entries.push({
      ts: item.ts,
      data: item.data,
      dir: typeof item.dir === "string" ? item.dir : "rx",
      hex: typeof item.hex === "string" ? item.hex : null,
    });
  }
  return entries;
}

/** Comments of an answer; an element of the wrong shape is skipped. */
export function readCommentList(value: unknown): Comment[] {
  if (!Array.isArray(value)) return [];
  const comments: Comment[] = [];
  for (const item of value) {
    if (!isRecord(item)) continue;
    const { id, line, linePreview, text, createdAt, updatedAt } = item;
    if (typeof id !== "string" || typeof line !== "number" || typeof text !== "string") continue;
    comments.push({
      id,
      line,
      linePreview: typeof linePreview === "string" ? linePreview : "",
      text,
      createdAt: typeof createdAt === "number" ? createdAt : 0,
      updatedAt: typeof updatedAt === "number" ? updatedAt : 0,
    });
  }
  return comments;
}

/** Reads log, comments and (when wanted) notes at the same time; each failure counts as empty. */
export async function readExportSource(folder: string, wantNotes: boolean, io: ExportReaders): Promise<ExportSource> {
  const settle = (read: () => Promise<unknown>) => Promise.resolve().then(read).catch(() => undefined);
  const [log, comments, notes] = await Promise.all([
    settle(() => io.readLog(folder)),
    settle(() => io.readComments(folder)),
    wantNotes ? settle(() => io.readNotes(folder)) : Promise.resolve(undefined),
  ]);
  return {
    entries: readLogEntries(log),
    comments: readCommentList(comments),
    notes: typeof notes === "string" ? notes : "",
  };
}

/** The files of an export of `source`. */
export function exportFilesOf(
  source: ExportSource,
  choices: { format: ExportFormat; notesChoice: NotesChoice; name: string; now: Date },
): ExportFile[] {
  const { lines } = buildHistoricalLines(source.entries);
  return buildSessionExport({
    lines,
    format: choices.format,
    name: choices.name,
    comments: placeComments(source.comments, lines).byLine,
    notes: source.notes === "" ? null : source.notes,
    notesChoice: choices.notesChoice,
    now: choices.now,
  });
}
