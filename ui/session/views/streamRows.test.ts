import { describe, expect, it } from "vitest";
import type { Direction, RawChunk } from "../store/sessionTypes";
import { bytesOfHex } from "./byteViewTestKit";
import { gapCutter } from "./frameCutters";
import { gapFrameSpans, type ByteFrame } from "./gapFrames";
import { hexDumpEntry, hexDumpRows } from "./hex/hexDump";
import { modbusFrameRows, modbusGapMs, splitModbusFrames } from "./modbus/modbusDecode";
import { cutModbusFrames } from "./modbus/modbusFraming";
import { DEFAULT_PACKET_CONFIG, type PacketConfig } from "./packets/packetConfig";
import { packetRows, splitPackets } from "./packets/packetFields";
import { framingGapMs, streamSpans } from "./packets/packetFraming";
import { frameRowSource, StreamRows, type RowWindow } from "./streamRows";

// A small seeded generator, so a failing chunking can be replayed.
function random(seed: number) {
  let s = seed >>> 0;
  const next = () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  return { next, int: (n: number) => Math.floor(next() * n), pick: <T>(items: readonly T[]) => items[Math.floor(next() * items.length)] };
}

const STEPS_MS = [0, 1, 2, 3, 4, 5, 8, 12, 40];
// Delimiter bytes turn up often, so frames start and end in every place of a chunk.
const BYTES = [0x02, 0x03, 0x0a, 0x01, 0x41, 0xff];

/** Chunks of 0 to 12 bytes at random times, now and then from the other direction. */
function randomChunks(seed: number, count: number): RawChunk[] {
  const r = random(seed);
  let ts = 1000;
  let direction: Direction = "rx";
  return Array.from({ length: count }, () => {
    ts += r.pick(STEPS_MS);
    if (r.next() < 0.1) direction = direction === "rx" ? "tx" : "rx";
    const bytes = Array.from({ length: r.next() < 0.1 ? 0 : 1 + r.int(12) }, () => (r.next() < 0.5 ? r.pick(BYTES) : r.int(256)));
    return { bytes: Uint8Array.from(bytes), ts, direction };
  });
}

interface Decoder {
  make: () => Pick<StreamRows<unknown>, "update" | "window">;
  /** The whole chunk list decoded at once. */
  full: (chunks: readonly RawChunk[]) => unknown[];
  /** The position of each frame's first chunk in the same decoding. */
  starts: (chunks: readonly RawChunk[]) => number[];
}

const packetCase = (change: Partial<PacketConfig>): Decoder => {
  const config: PacketConfig = {
    ...DEFAULT_PACKET_CONFIG,
    types: [{ id: "t", name: "T", color: "#4ade80", matchOffset: 0, matchValue: "02", fields: [{ id: "f", name: "v", offset: 1, length: 2, type: "uint16_le" }] }],
    ...change,
  };
  return {
    make: () => packetRows(config),
    full: (chunks) => splitPackets(chunks, config),
    starts: (chunks) => {
      const gapMs = framingGapMs(config);
      const spans = gapMs !== null ? gapFrameSpans(chunks, gapMs) : (streamSpans(chunks, config) ?? []);
      return spans.map((s) => s.from);
    },
  };
};

const modbusCase = (baud: number): Decoder => ({
  make: () => modbusFrameRows(baud),
  full: (chunks) => splitModbusFrames(chunks, baud),
  starts: (chunks) => cutModbusFrames(chunks, modbusGapMs(baud)).map((f) => f.from),
});

const DECODERS: Array<[string, Decoder]> = [
  ["Modbus at 9600 baud", modbusCase(9600)],
  ["Modbus at 115200 baud", modbusCase(115200)],
  ["packets by a 5 ms gap", packetCase({ mode: "gap", gapMs: 5 })],
  ["packets by start and end bytes", packetCase({ mode: "delimiter", startByte: "02", endByte: "03" })],
  ["packets by an end byte", packetCase({ mode: "delimiter", endByte: "0A" })],
  ["packets by a start byte", packetCase({ mode: "delimiter", startByte: "02" })],
  ["packets by blank delimiters (a 10 ms gap)", packetCase({ mode: "delimiter" })],
  ["packets of 7 bytes", packetCase({ mode: "fixed", frameLength: 7 })],
  ["packets of 1 byte", packetCase({ mode: "fixed", frameLength: 1 })],
  ["packets of an unknown mode", packetCase({ mode: "other" as PacketConfig["mode"] })],
  [
    "hex cards",
    {
      make: () => hexDumpRows(),
      full: (chunks) => chunks.map(hexDumpEntry),
      starts: (chunks) => chunks.map((_, i) => i),
    },
  ],
];

// Batches of up to 61 chunks stay under this cap: the newest chunk fed is always still there.
const CAP = 80;

/** Feeds `all` in random batches into one list held at `cap`, the way the store appends and trims in place. */
function feedInBatches(decoder: Decoder, all: readonly RawChunk[], seed: number, cap: number, check: (buffer: readonly RawChunk[], fed: number, got: RowWindow<unknown>) => void) {
  const r = random(seed);
  const list = decoder.make();
  const buffer: RawChunk[] = [];
  let fed = 0;
  while (fed < all.length) {
    const batch = all.slice(fed, fed + 1 + r.int(r.next() < 0.2 ? 60 : 6));
    fed += batch.length;
    buffer.push(...batch);
    if (buffer.length > cap) buffer.splice(0, buffer.length - cap);
    check(buffer, fed, list.update(buffer));
  }
}

describe("rows fed chunk by chunk", () => {
  describe.each(DECODERS)("%s", (_, decoder) => {
    it.each([1, 2, 3, 4])("equal the whole list decoded at once, fed in random batches (seed %i)", (seed) => {
      const all = randomChunks(seed, 200);
      feedInBatches(decoder, all, seed + 100, Infinity, (buffer, _fed, got) => {
        expect(got.rows).toEqual(decoder.full(buffer));
      });
    });

    it.each([5, 6, 7])("at the cap, equal the whole stream decoded less the frames whose first chunk was dropped (seed %i)", (seed) => {
      const all = randomChunks(seed, 300);
      const keys = new Map<unknown, number>();
      feedInBatches(decoder, all, seed + 100, CAP, (buffer, fed, got) => {
        const stream = all.slice(0, fed);
        const dropped = fed - buffer.length;
        const starts = decoder.starts(stream);
        expect(got.rows).toEqual(decoder.full(stream).filter((_, i) => starts[i] >= dropped));
        // A row keeps its key while older rows leave.
        got.rows.forEach((row, i) => {
          expect(keys.get(row) ?? got.firstKey + i).toBe(got.firstKey + i);
          keys.set(row, got.firstKey + i);
        });
      });
    });

    // What a view keeps of the row at its top, to find it again in rows built afresh from the buffer.
    it("name each row by the chunk it begins in, and find a row again by a chunk", () => {
      const all = randomChunks(9, 300);
      feedInBatches(decoder, all, 109, CAP, (buffer, fed, got) => {
        const dropped = fed - buffer.length;
        const starts = decoder
          .starts(all.slice(0, fed))
          .filter((start) => start >= dropped)
          .map((start) => start - dropped);
        expect(got.rows.map((_, i) => buffer.indexOf(got.chunkAt(i)!))).toEqual(starts);
        // The row beginning in a chunk (the first, when several do), else the first beginning after it,
        // else the last row.
        buffer.forEach((chunk, at) => {
          const after = starts.findIndex((start) => start >= at);
          expect(got.rowOf(chunk)).toBe(after >= 0 ? after : got.rows.length - 1);
        });
        if (dropped > 0) expect(got.rowOf(all[dropped - 1])).toBe(-1);
      });
    });

    it("after more new chunks than the cap holds, equal the list decoded at once", () => {
      const all = randomChunks(8, 300);
      const list = decoder.make();
      const buffer = all.slice(0, 100);
      list.update(buffer);
      buffer.push(...all.slice(100, 300));
      buffer.splice(0, 200);
      expect(list.update(buffer).rows).toEqual(decoder.full(buffer));
    });
  });
});

describe("frames split across chunks", () => {
  // Messages of 1 to 20 bytes, each cut into pieces at random points; pieces of one message come
  // within 1 ms of each other, messages 50 ms apart.
  function pieces(seed: number, messages: number[][]): RawChunk[] {
    const r = random(seed);
    const chunks: RawChunk[] = [];
    let ts = 0;
    for (const message of messages) {
      ts += 50;
      let at = 0;
      do {
        const end = Math.min(message.length, at + r.int(5));
        chunks.push({ bytes: Uint8Array.from(message.slice(at, end)), ts: (ts += r.int(2)), direction: "rx" });
        at = end;
      } while (at < message.length);
    }
    return chunks;
  }
  const messagesOf = (seed: number, make: (r: ReturnType<typeof random>) => number[]) => {
    const r = random(seed);
    return Array.from({ length: 80 }, () => make(r));
  };
  const body = (r: ReturnType<typeof random>) => Array.from({ length: r.int(20) }, () => 0x10 + r.int(0xe0));

  it.each<[string, Decoder, (r: ReturnType<typeof random>) => number[]]>([
    ["Modbus frames by silence", modbusCase(9600), (r) => [1 + r.int(0xf0), ...body(r)]],
    ["packets by silence", packetCase({ mode: "gap", gapMs: 10 }), (r) => [0x41, ...body(r)]],
    ["packets by start and end bytes", packetCase({ mode: "delimiter", startByte: "02", endByte: "03" }), (r) => [0x02, ...body(r), 0x03]],
    ["packets by an end byte", packetCase({ mode: "delimiter", endByte: "0A" }), (r) => [...body(r), 0x0a]],
    ["packets of 6 bytes", packetCase({ mode: "fixed", frameLength: 6 }), (r) => Array.from({ length: 6 }, () => r.int(256))],
  ])("%s come out whole however the bytes were cut", (_, decoder, make) => {
    const messages = messagesOf(11, make);
    for (const seed of [21, 22, 23]) {
      const list = decoder.make();
      const chunks = pieces(seed, messages);
      const grown: RawChunk[] = [];
      const r = random(seed);
      for (let at = 0; at < chunks.length; ) {
        const next = at + 1 + r.int(8);
        grown.push(...chunks.slice(at, next));
        at = next;
        list.update(grown);
      }
      expect(list.window.rows.map((row) => (row as ByteFrame).bytes)).toEqual(messages);
    }
  });
});

describe("StreamRows", () => {
  function counting() {
    const decoded: number[][] = [];
    const list = new StreamRows(() =>
      frameRowSource(gapCutter(10), (frame) => {
        decoded.push(frame.bytes);
        return { bytes: frame.bytes };
      }),
    );
    return { list, decoded };
  }
  const chunk = (hex: string, ts: number): RawChunk => ({ bytes: bytesOfHex(hex), ts, direction: "rx" });

  it("decodes each finished frame once and the open frame again only when it grew", () => {
    const { list, decoded } = counting();
    const chunks = [chunk("01", 0), chunk("02", 50), chunk("03", 55)];
    const first = list.update(chunks);
    expect(decoded).toEqual([[1], [2, 3]]);

    chunks.push(chunk("", 58));
    list.update(chunks);
    expect(decoded).toHaveLength(2);

    chunks.push(chunk("04", 60), chunk("05", 100));
    const second = list.update(chunks);
    expect(second.rows[0]).toBe(first.rows[0]);
    expect(decoded.slice(2)).toEqual([[2, 3, 4], [5]]);

    // The buffer at its cap drops its oldest chunk: the frames left keep their decoding.
    chunks.shift();
    const third = list.update(chunks);
    expect(third.rows).toEqual([{ bytes: [2, 3, 4] }, { bytes: [5] }]);
    expect(third.rows[0]).toBe(second.rows[1]);
    expect(decoded).toHaveLength(4);
  });

  it("the open frame's row keeps the bytes it was decoded from while the frame grows", () => {
    const { list } = counting();
    const chunks = [chunk("01", 0)];
    const [open] = list.update(chunks).rows as Array<{ bytes: number[] }>;
    chunks.push(chunk("02", 1));
    list.update(chunks);
    expect(open.bytes).toEqual([1]);
  });

  it("drops a still open frame once its first chunk left the buffer", () => {
    const { list } = counting();
    const chunks = [chunk("01", 0), chunk("02", 1), chunk("03", 2)];
    expect(list.update(chunks).rows).toEqual([{ bytes: [1, 2, 3] }]);
    chunks.shift();
    chunks.push(chunk("04", 3));
    expect(list.update(chunks).rows).toEqual([]);
    chunks.push(chunk("05", 50));
    expect(list.update(chunks).rows).toEqual([{ bytes: [5] }]);
  });

  it("feeds afresh a list that no longer holds the newest chunk fed", () => {
    const { list, decoded } = counting();
    list.update([chunk("01", 0), chunk("02", 50)]);
    expect(list.update([chunk("09", 0)]).rows).toEqual([{ bytes: [9] }]);
    expect(list.update([]).rows).toEqual([]);
    expect(decoded).toEqual([[1], [2], [9]]);
  });
});
