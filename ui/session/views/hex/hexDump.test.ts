import { describe, expect, it } from "vitest";
import type { RawChunk } from "../../store/sessionTypes";
import { bytesToHex } from "../../../common/hex";
import { byteCountText, formatHexDump, hexDumpEntry, hexDumpRows, type HexDumpEntry } from "./hexDump";

const range = (n: number, from = 0) => Array.from({ length: n }, (_, i) => (from + i) & 0xff);
const chunk = (bytes: number[], ts = 0, direction: "rx" | "tx" = "rx"): RawChunk => ({
  bytes: Uint8Array.from(bytes),
  ts,
  direction,
});

describe("formatHexDump", () => {
  it("a 20-byte chunk gives two rows, the second with 4 cells and 12 blanks", () => {
    const rows = formatHexDump(range(20, 0x41)).split("\n");
    expect(rows).toEqual([
      "0000  41 42 43 44 45 46 47 48  49 4A 4B 4C 4D 4E 4F 50  ABCDEFGHIJKLMNOP",
      "0010  51 52 53 54" + " ".repeat(37) + "  QRST            ",
    ]);
    // Offset, two spaces, 48 hex characters (with the extra middle space), two spaces, 16 characters.
    for (const row of rows) expect(row.length).toBe(4 + 2 + 48 + 2 + 16);
  });

  it.each<[string, number[], string]>([
    ["printable, NUL and DEL", [0x41, 0x00, 0x7f], "A··"],
    ["space and tilde are printable", [0x20, 0x7e], " ~"],
    ["bytes above 126", [0x80, 0xff], "··"],
  ])("character column: %s", (_, bytes, chars) => {
    expect(formatHexDump(bytes).slice(56)).toBe(chars.padEnd(16, " "));
  });

  it("an empty chunk gives an empty dump; offsets grow past four digits", () => {
    expect(formatHexDump([])).toBe("");
    const rows = formatHexDump(range(0x10010)).split("\n");
    expect(rows.at(-1)?.slice(0, 7)).toBe("10000  ");
  });
});

describe("hexDumpEntry", () => {
  it.each<[number, number, number]>([
    [0, 60, 0],
    [1, 60, 1],
    [16, 60, 16],
    [17, 82, 17],
  ])("%i bytes: estimated height %i", (n, height, count) => {
    const entry = hexDumpEntry(chunk(range(n), 5, "tx"));
    expect(entry).toMatchObject({ byteCount: count, estimatedHeight: height, ts: 5, direction: "tx" });
  });

  it("byte count text", () => {
    expect([0, 1, 2].map(byteCountText)).toEqual(["0 bytes", "1 byte", "2 bytes"]);
  });
});

describe("hexDumpRows", () => {
  const hexes = (rows: readonly HexDumpEntry[]) => rows.map((e) => bytesToHex(e.bytes));

  it("appends only the new chunks, reusing the cards already built", () => {
    const list = hexDumpRows();
    const chunks = [chunk([1], 1), chunk([2], 2)];
    const first = list.update(chunks);
    chunks.push(chunk([3], 3));
    const second = list.update(chunks);
    expect(hexes(second.rows)).toEqual(["01", "02", "03"]);
    expect(second.rows[0]).toBe(first.rows[0]);
    expect(second.firstKey).toBe(first.firstKey);
    expect(list.update(chunks)).toBe(second);
  });

  it("a cleared buffer starts afresh, also when refilled past the old count", () => {
    const list = hexDumpRows();
    const first = list.update([chunk([1], 1), chunk([2], 2)]);
    const cleared = list.update([chunk([9], 9)]);
    expect(hexes(cleared.rows)).toEqual(["09"]);
    // Keys are not used again, so a measured size never passes to another card.
    expect(cleared.firstKey).toBeGreaterThan(first.firstKey + 1);
    expect(hexes(list.update([chunk([7], 7), chunk([8], 8), chunk([9], 9)]).rows)).toEqual(["07", "08", "09"]);
  });

  it("a full buffer that shifted moves the cards up, each keeping its key", () => {
    const list = hexDumpRows();
    const chunks = [chunk([1], 1), chunk([2], 2)];
    const before = list.update(chunks);
    chunks.shift();
    chunks.push(chunk([3], 3));
    const after = list.update(chunks);
    expect(hexes(after.rows)).toEqual(["02", "03"]);
    expect(after.rows[0]).toBe(before.rows[1]);
    expect(after.firstKey).toBe(before.firstKey + 1);
  });

  it("a shifted full buffer keeps the cards still there and builds those of chunks it never saw", () => {
    const list = hexDumpRows();
    const chunks = [chunk([1], 1), chunk([2], 2), chunk([3], 3)];
    const before = list.update(chunks);
    chunks.splice(0, 2, chunk([4], 4), chunk([5], 5));
    chunks.push(...chunks.splice(0, 2));
    const shifted = list.update(chunks);
    expect(hexes(shifted.rows)).toEqual(["03", "04", "05"]);
    expect(shifted.rows[0]).toBe(before.rows[2]);
    expect(hexes(list.update([chunk([7], 7), chunk([8], 8), chunk([9], 9)]).rows)).toEqual(["07", "08", "09"]);
  });
});
