// Received text of each port gathered into lines as the console gathers them (the session store's own
// line splitting), so that a trigger also sees a line whose pieces came in several chunks.

import { splitReceived } from "../session/store/lineSplitting";
import { stripAnsi } from "../session/console/stripAnsi";

/** The parts of a received chunk a trigger is tested on: split at LF or CR LF, without ANSI sequences. */
export function triggerParts(data: string): string[] {
  return data.split(/\r?\n/).map(stripAnsi);
}

/** What one received chunk gives the triggers to test. */
export interface ChunkText {
  /** The chunk's own parts (`triggerParts`); the last one may be the start of a line not yet ended. */
  parts: string[];
  /** The line this chunk ended whose beginning came in earlier chunks, without ANSI sequences; or null. */
  joined: string | null;
  /** The macros that fired on an earlier piece of `joined`: that line has had its answer. */
  firedOnPieces: ReadonlySet<string>;
}

interface OpenLine {
  text: string;
  /** The macros that fired on a chunk whose last part is a piece of this line. */
  fired: Set<string>;
}

const NONE: ReadonlySet<string> = new Set();

/** One panel's view of every port's line still being received. */
export class TriggerLines {
  private readonly open = new Map<string, OpenLine>();

  /** Takes one received chunk of `port`. */
  take(port: string, data: string): ChunkText {
    const before = this.open.get(port);
    const { lines, rest } = splitReceived(before?.text ?? "", data);
    const ended = lines.length > 0;
    const joined = ended && before !== undefined && before.text !== "" ? stripAnsi(lines[0] ?? "") : null;
    if (rest === "") this.open.delete(port);
    else this.open.set(port, { text: rest, fired: ended || before === undefined ? new Set() : before.fired });
    return { parts: triggerParts(data), joined, firedOnPieces: before?.fired ?? NONE };
  }

  /** `ids` fired on the last part of the port's latest chunk, a piece of the line still open. */
  firedOnOpenLine(port: string, ids: readonly string[]): void {
    const line = this.open.get(port);
    if (line !== undefined) for (const id of ids) line.fired.add(id);
  }

  /** The port's unfinished line ends without being seen whole (bytes were lost, or its session closed). */
  cut(port: string): void {
    this.open.delete(port);
  }
}
