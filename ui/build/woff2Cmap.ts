// The characters a WOFF2 font has glyphs for, read from its character map ("cmap" table).

import { brotliDecompressSync } from "node:zlib";

const HEADER_BYTES = 48;
const TAG_CMAP = 0;
const TAG_GLYF = 10;
const TAG_LOCA = 11;
const ARBITRARY_TAG = 0x3f;

class Reader {
  constructor(
    private readonly view: DataView,
    public at = 0,
  ) {}
  u8 = () => this.view.getUint8(this.at++);
  u32() {
    const value = this.view.getUint32(this.at);
    this.at += 4;
    return value;
  }
  /** A number of up to 5 bytes, 7 bits each, most significant first; the high bit says more follow. */
  base128() {
    let value = 0;
    for (let i = 0; i < 5; i++) {
      const byte = this.u8();
      value = value * 128 + (byte & 0x7f);
      if (!(byte & 0x80)) return value;
    }
    throw new Error("UIntBase128 longer than 5 bytes");
  }
}

/** The uncompressed "cmap" table of a WOFF2 file. */
function cmapTable(file: Uint8Array): DataView {
  const view = new DataView(file.buffer, file.byteOffset, file.byteLength);
  if (view.getUint32(0) !== 0x774f4632) throw new Error("not a WOFF2 file");
  if (view.getUint32(4) === 0x74746366) throw new Error("font collections are not read here");
  const tables = view.getUint16(12);
  const compressedSize = view.getUint32(20);
  const directory = new Reader(view, HEADER_BYTES);
  let offset = 0;
  let cmap: { offset: number; length: number } | null = null;
  for (let i = 0; i < tables; i++) {
    const flags = directory.u8();
    const known = flags & 0x3f;
    if (known === ARBITRARY_TAG) directory.u32();
    const version = flags >> 6;
    const length = directory.base128();
    // glyf and loca are transformed unless their version is 3; every other table only when it is not 0.
    const transformed = known === TAG_GLYF || known === TAG_LOCA ? version !== 3 : version !== 0;
    const stored = transformed ? directory.base128() : length;
    if (known === TAG_CMAP) cmap = { offset, length };
    offset += stored;
  }
  if (!cmap) throw new Error("no cmap table");
  const data = brotliDecompressSync(file.subarray(directory.at, directory.at + compressedSize));
  return new DataView(data.buffer, data.byteOffset + cmap.offset, cmap.length);
}

function format4(t: DataView, at: number, into: Set<number>) {
  const segments = t.getUint16(at + 6) / 2;
  const ends = at + 14;
  const starts = ends + 2 * segments + 2;
  const deltas = starts + 2 * segments;
  const rangeOffsets = deltas + 2 * segments;
  for (let s = 0; s < segments; s++) {
    const start = t.getUint16(starts + 2 * s);
    const end = t.getUint16(ends + 2 * s);
    const delta = t.getUint16(deltas + 2 * s);
    const rangeOffsetAt = rangeOffsets + 2 * s;
    const rangeOffset = t.getUint16(rangeOffsetAt);
    for (let c = start; c <= end && c !== 0xffff; c++) {
      const glyph = rangeOffset === 0 ? (c + delta) & 0xffff : t.getUint16(rangeOffsetAt + rangeOffset + 2 * (c - start));
      if (glyph !== 0) into.add(c);
    }
  }
}

function format12(t: DataView, at: number, into: Set<number>) {
  const groups = t.getUint32(at + 12);
  for (let g = 0; g < groups; g++) {
    const group = at + 16 + 12 * g;
    const first = t.getUint32(group);
    const last = t.getUint32(group + 4);
    const glyph = t.getUint32(group + 8);
    for (let c = first; c <= last; c++) if (glyph + (c - first) !== 0) into.add(c);
  }
}

/** The code points that `file`'s Unicode character maps give a glyph. */
export function woff2CodePoints(file: Uint8Array): Set<number> {
  const t = cmapTable(file);
  const found = new Set<number>();
  const records = t.getUint16(2);
  for (let r = 0; r < records; r++) {
    const platform = t.getUint16(4 + 8 * r);
    const encoding = t.getUint16(6 + 8 * r);
    const unicode = platform === 0 || (platform === 3 && (encoding === 1 || encoding === 10));
    if (!unicode) continue;
    const at = t.getUint32(8 + 8 * r);
    const format = t.getUint16(at);
    if (format === 4) format4(t, at, found);
    else if (format === 12) format12(t, at, found);
  }
  return found;
}
