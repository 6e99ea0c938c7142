// One growable list of doubles for the series builder, kept unboxed in a
// typed array, so that reading a long recording stores numbers without
// allocating one object per value. NaN stands for a missing value.

// Small: a live session reads a few dozen lines into fresh columns on every update.
const INITIAL_ROOM = 32;

export class PlotColumn {
  private room: Float64Array;
  private end: number;

  /** A column that starts with `missing` missing values. */
  constructor(missing = 0) {
    this.room = new Float64Array(Math.max(INITIAL_ROOM, missing * 2));
    this.room.fill(NaN, 0, missing);
    this.end = missing;
  }

  get length(): number {
    return this.end;
  }

  at(position: number): number {
    return this.room[position];
  }

  push(value: number): void {
    if (this.end === this.room.length) {
      const larger = new Float64Array(this.room.length * 2);
      larger.set(this.room);
      this.room = larger;
    }
    this.room[this.end++] = value;
  }

  /** Entries [from, to) as plain numbers, a missing value given as null. */
  toArray(from = 0, to = this.end): (number | null)[] {
    const out: (number | null)[] = [];
    for (let i = from; i < to; i++) {
      const value = this.room[i];
      out.push(value === value ? value : null);
    }
    return out;
  }
}
