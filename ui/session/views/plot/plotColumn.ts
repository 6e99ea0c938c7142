// One growable list of doubles for the series builder, kept unboxed in a
// typed array: appending is a store, dropping the oldest entries moves a start
// mark, and the kept entries are moved down only once the dropped ones fill
// half the room. NaN stands for a missing value.

const INITIAL_ROOM = 256;

export class PlotColumn {
  private room: Float64Array;
  private start = 0;
  private end = 0;

  constructor(missing = 0) {
    this.room = new Float64Array(Math.max(INITIAL_ROOM, missing * 2));
    if (missing > 0) this.room.fill(NaN, 0, missing);
    this.end = missing;
  }

  get length(): number {
    return this.end - this.start;
  }

  /** The newest entry (NaN when there is none). */
  last(): number {
    return this.end > this.start ? this.room[this.end - 1] : NaN;
  }

  at(position: number): number {
    return this.room[this.start + position];
  }

  push(value: number): void {
    if (this.end === this.room.length) this.makeRoom();
    this.room[this.end++] = value;
  }

  dropOldest(count: number): void {
    this.start = Math.min(this.end, this.start + count);
  }

  /** Entries [from, to) as plain numbers, NaN given as null. */
  toArray(from = 0, to = this.length): (number | null)[] {
    const out: (number | null)[] = [];
    for (let i = this.start + from; i < this.start + to; i++) {
      const value = this.room[i];
      out.push(value === value ? value : null);
    }
    return out;
  }

  private makeRoom(): void {
    const kept = this.length;
    if (this.start >= this.room.length / 2) {
      this.room.copyWithin(0, this.start, this.end);
    } else {
      const larger = new Float64Array(this.room.length * 2);
      larger.set(this.room.subarray(this.start, this.end));
      this.room = larger;
    }
    this.start = 0;
    this.end = kept;
  }
}
