// Rows derived from the raw chunks as they stream in. Only chunks past the newest one already fed
// are fed; when the buffer's cap drops old chunks, the rows that began in them leave from the front.
// A list that no longer holds the newest chunk fed (cleared, another session) is fed afresh.

import type { RawChunk } from "../store/sessionTypes";
import type { FrameCutter } from "./frameCutters";
import type { ByteFrame } from "./gapFrames";

export interface RowSource<T> {
  /** Feeds one chunk; `seq` counts the chunks fed since the start. Finished rows go to `emit`, with the `seq` of their first chunk. */
  push(chunk: RawChunk, seq: number, emit: (row: T, seq: number) => void): void;
  /** The row still growing after the last chunk, or null; the same object while it did not change. */
  pending(): { row: T; seq: number } | null;
}

export interface RowWindow<T> {
  rows: readonly T[];
  /** A key of `rows[0]` that stays with the row while rows before it leave; each later row's key is one more. */
  firstKey: number;
  /** The chunk a row begins in: what names the row beyond this list (rows built afresh from the same chunks). */
  chunkAt: (row: number) => RawChunk | undefined;
  /** The row that begins in `chunk`, else the first that begins after it; -1 when `chunk` left the list. */
  rowOf: (chunk: RawChunk) => number;
}

export const EMPTY_ROWS: RowWindow<never> = { rows: [], firstKey: 0, chunkAt: () => undefined, rowOf: () => -1 };

export class StreamRows<T> {
  private source: RowSource<T>;
  private readonly finished: T[] = [];
  /** The `seq` of each finished row's first chunk. */
  private readonly starts: number[] = [];
  /** Each finished row's first chunk (null for one that began in a chunk already dropped). */
  private readonly startChunks: (RawChunk | null)[] = [];
  private chunks: readonly RawChunk[] = [];
  private fed = 0;
  private emitted = 0;
  private keyBase = 0;
  private newest: RawChunk | null = null;
  private length = 0;
  private current: RowWindow<T> = EMPTY_ROWS;

  constructor(private readonly makeSource: () => RowSource<T>) {
    this.source = makeSource();
  }

  get window(): RowWindow<T> {
    return this.current;
  }

  /** The length of the chunk list last fed. */
  get chunkCount(): number {
    return this.length;
  }

  private readonly emit = (row: T, seq: number) => {
    this.finished.push(row);
    this.starts.push(seq);
    this.emitted++;
  };

  private reset() {
    this.source = this.makeSource();
    this.finished.length = 0;
    this.starts.length = 0;
    this.startChunks.length = 0;
    this.fed = 0;
    // Keys never repeat, so sizes measured for the old rows are not taken for new ones.
    this.keyBase += this.emitted + 1;
    this.emitted = 0;
  }

  update(chunks: readonly RawChunk[]): RowWindow<T> {
    const newest = chunks.at(-1) ?? null;
    if (newest === this.newest && chunks.length === this.length) return this.current;
    // The newest chunk fed is near the end: the search costs about as much as the chunks that are new.
    let at = this.newest === null ? -1 : chunks.lastIndexOf(this.newest);
    if (at < 0 && this.fed > 0) this.reset();
    for (at++; at < chunks.length; at++) this.source.push(chunks[at], this.fed++, this.emit);
    this.newest = newest;
    this.length = chunks.length;

    const firstSeq = this.fed - chunks.length;
    for (let i = this.startChunks.length; i < this.starts.length; i++) this.startChunks.push(chunks[this.starts[i] - firstSeq] ?? null);
    let gone = 0;
    while (gone < this.starts.length && this.starts[gone] < firstSeq) gone++;
    if (gone > 0) {
      this.finished.splice(0, gone);
      this.starts.splice(0, gone);
      this.startChunks.splice(0, gone);
    }
    this.chunks = chunks;
    const rows = this.finished.slice();
    const pending = this.source.pending();
    const pendingChunk = pending && pending.seq >= firstSeq ? chunks[pending.seq - firstSeq] : undefined;
    if (pending && pendingChunk) rows.push(pending.row);
    this.current = {
      rows,
      firstKey: this.keyBase + this.emitted - this.finished.length,
      chunkAt: (row) => (row < this.startChunks.length ? (this.startChunks[row] ?? undefined) : row === this.startChunks.length ? pendingChunk : undefined),
      rowOf: (chunk) => this.rowOf(chunk, rows.length),
    };
    return this.current;
  }

  private rowOf(chunk: RawChunk, rowCount: number): number {
    const exact = this.startChunks.indexOf(chunk);
    if (exact >= 0) return exact;
    const at = this.chunks.lastIndexOf(chunk);
    if (at < 0) return -1;
    const seq = at + this.fed - this.chunks.length;
    const after = this.starts.findIndex((start) => start >= seq);
    return after >= 0 ? after : rowCount - 1;
  }
}

/** Rows of the frames a cutter cuts, each decoded once; the open frame again only when it grew. */
export function frameRowSource<T>(cutter: FrameCutter, decode: (frame: ByteFrame) => T): RowSource<T> {
  let held: { frame: ByteFrame; length: number; row: T } | null = null;
  const decodedRow = (frame: ByteFrame, copy: boolean): T => {
    if (held?.frame === frame && held.length === frame.bytes.length) return held.row;
    const { bytes, ts, direction } = frame;
    // The open frame's bytes keep growing: its row gets a copy.
    const row = decode({ bytes: copy ? bytes.slice() : bytes, ts, direction });
    held = { frame, length: bytes.length, row };
    return row;
  };
  return {
    push(chunk, seq, emit) {
      cutter.push(chunk, chunk.bytes, seq, (frame) => emit(decodedRow(frame, false), frame.seq));
    },
    pending() {
      const frame = cutter.open();
      return frame ? { row: decodedRow(frame, true), seq: frame.seq } : null;
    },
  };
}

/** One row per chunk. */
export function chunkRowSource<T>(rowOf: (chunk: RawChunk) => T): RowSource<T> {
  return { push: (chunk, seq, emit) => emit(rowOf(chunk), seq), pending: () => null };
}
