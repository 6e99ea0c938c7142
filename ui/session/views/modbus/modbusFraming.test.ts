import { describe, expect, it } from "vitest";
import type { Direction, RawChunk } from "../../store/sessionTypes";
import { formatHexBytes, parseHexBytes } from "../byteText";
import { modbusCrc16 } from "./crc16Modbus";
import { decodeModbusFrame, modbusFrameRows, modbusFrameSummary, splitModbusFrames } from "./modbusDecode";

const chunk = (hex: string, ts: number, direction: Direction = "rx"): RawChunk => ({ hex, ts, direction });
const withCrc = (bytes: number[]) => {
  const crc = modbusCrc16(bytes);
  return [...bytes, crc & 0xff, crc >> 8];
};
/** The frame's bytes followed by their CRC, as hex text. */
const framed = (hex: string) => formatHexBytes(withCrc(parseHexBytes(hex)));
const join = (...frames: string[]) => frames.join(" ");
const hexOf = (frames: { bytes: number[] }[]) => frames.map((f) => formatHexBytes(f.bytes));

const READ_REQUEST = "01 03 00 00 00 0A C5 CD";
const READ_RESPONSE = "01 03 04 00 0A 00 14 DA 3E";
const EXCEPTION = "01 83 02 C0 F1";
const WRITE_REGISTER = framed("01 06 00 01 04 D2");
const COILS_REQUEST = framed("11 01 00 13 00 25");
const COILS_RESPONSE = framed("11 01 05 CD 6B B2 0E 1B");
const REGISTERS_WRITE = framed("01 10 00 01 00 02 04 00 0A 01 02");
const REGISTERS_WRITTEN = framed("01 10 00 01 00 02");
const COILS_WRITE = framed("01 0F 00 13 00 0A 02 CD 01");
const COILS_WRITTEN = framed("01 0F 00 13 00 0A");

describe("frames that arrive in one read", () => {
  it.each<[string, Direction, string[]]>([
    ["a request and its response", "rx", [READ_REQUEST, READ_RESPONSE]],
    ["two responses", "rx", [READ_RESPONSE, framed("02 03 02 00 07")]],
    ["an exception and a response", "rx", [EXCEPTION, READ_RESPONSE]],
    ["a register write and its echo", "rx", [WRITE_REGISTER, WRITE_REGISTER]],
    ["a coil read and its response", "rx", [COILS_REQUEST, COILS_RESPONSE]],
    ["a multiple-register write and its response", "rx", [REGISTERS_WRITE, REGISTERS_WRITTEN]],
    ["a multiple-coil write and its response", "rx", [COILS_WRITE, COILS_WRITTEN]],
    ["a response of no data and a request", "rx", [framed("01 03 00"), READ_REQUEST]],
    ["three requests sent in one write", "tx", [READ_REQUEST, WRITE_REGISTER, REGISTERS_WRITE]],
    ["a whole frame and a scrap after it", "rx", [READ_REQUEST, "FF FF"]],
  ])("%s are cut apart", (_, direction, frames) => {
    const got = splitModbusFrames([chunk(join(...frames), 10, direction)], 9600);
    expect(hexOf(got)).toEqual(frames);
    expect(got.map((f) => [f.ts, f.direction])).toEqual(frames.map(() => [10, direction]));
  });

  it.each<[string, string]>([
    ["a prefix with a valid CRC whose length its function does not take", join(framed("01 03 00 01"), "00 0A 00 14")],
    ["frames of a function whose length is not known", join(framed("01 41 00 01"), framed("01 41 00 02"))],
    ["a request with a damaged CRC and what follows it", join("01 03 00 00 00 0A C5 CE", READ_RESPONSE)],
    ["a response longer than a request", framed("01 03 06 00 01 00 02 00 03")],
    ["a multiple-register write longer than its response", REGISTERS_WRITE],
  ])("%s stay one frame", (_, hex) => {
    expect(hexOf(splitModbusFrames([chunk(hex, 0)], 9600))).toEqual([hex]);
  });

  it("a grown chunk list keeps the frames of finished runs and cuts the growing run again", () => {
    const chunks = [chunk(join(READ_REQUEST, READ_RESPONSE), 0), chunk("01 83", 100)];
    const first = splitModbusFrames(chunks, 9600);
    chunks.push(chunk("02 C0 F1", 101));
    const second = splitModbusFrames(chunks, 9600);
    expect(hexOf(second)).toEqual([READ_REQUEST, READ_RESPONSE, EXCEPTION]);
    expect(second[0]).toBe(first[0]);
    expect(second[1]).toBe(first[1]);
  });

  it("a frame cut inside a chunk starts the next with that chunk's time", () => {
    const chunks = [chunk("01 03 00 00", 0), chunk("00 0A C5 CD 01 03 04", 1), chunk("00 0A 00 14 DA 3E", 2), chunk(EXCEPTION, 3)];
    const frames = splitModbusFrames(chunks, 9600);
    expect(frames.map((f) => [formatHexBytes(f.bytes), f.ts])).toEqual([
      [READ_REQUEST, 0],
      [READ_RESPONSE, 1],
      [EXCEPTION, 3],
    ]);
  });
});

describe("a received 8-byte frame", () => {
  it.each<[string, string, object, string[]]>([
    ["a read request", READ_REQUEST, { startAddress: 0, quantity: 10 }, ["byteCount", "values"]],
    ["a coil read request", COILS_REQUEST, { address: 0x11, startAddress: 0x13, quantity: 0x25 }, ["byteCount", "values"]],
    ["a register write", WRITE_REGISTER, { startAddress: 1, value: 1234 }, ["byteCount"]],
    ["a coil response with 3 data bytes", framed("01 01 03 CD 6B 05"), { byteCount: 3 }, ["startAddress", "quantity"]],
    ["a read request with a damaged CRC", "01 03 00 00 00 0A C5 CE", { byteCount: 0, values: [] }, ["startAddress", "quantity"]],
    ["a multiple-coil write response", COILS_WRITTEN, { startAddress: 0x13, quantity: 10 }, ["byteCount"]],
  ])("%s", (_, hex, fields, absent) => {
    const decoded = decodeModbusFrame(parseHexBytes(hex), "rx");
    expect(decoded).toMatchObject(fields);
    for (const key of absent) expect(decoded, key).not.toHaveProperty(key);
  });

  it("shows a received request's register and quantity", () => {
    const [request] = splitModbusFrames([chunk(join(READ_REQUEST, READ_RESPONSE), 0)], 9600);
    expect(modbusFrameSummary(request)).toBe("reg 0x0000  qty 10");
  });
});

describe("frames back to back", () => {
  // A small seeded generator, so a failing case can be replayed.
  function random(seed: number) {
    let s = seed >>> 0;
    const next = () => {
      s = (Math.imul(s, 1664525) + 1013904223) >>> 0;
      return s / 4294967296;
    };
    return { next, int: (n: number) => Math.floor(next() * n) };
  }
  type Random = ReturnType<typeof random>;
  const bytes = (r: Random, n: number) => Array.from({ length: n }, () => r.int(256));
  const KINDS: Array<(r: Random) => number[]> = [
    (r) => [1 + r.int(4), ...bytes(r, 4)],
    (r) => {
      const count = r.int(12);
      return [1 + r.int(4), count, ...bytes(r, count)];
    },
    (r) => [5 + r.int(2), ...bytes(r, 4)],
    (r) => {
      const quantity = 1 + r.int(5);
      return [16, 0, r.int(256), 0, quantity, 2 * quantity, ...bytes(r, 2 * quantity)];
    },
    (r) => [15 + r.int(2), ...bytes(r, 4)],
    (r) => [0x80 | (1 + r.int(16)), 1 + r.int(11)],
  ];
  const message = (r: Random) => withCrc([1 + r.int(247), ...KINDS[r.int(KINDS.length)](r)]);

  /** Runs of 1 to 4 frames, 50 ms apart; each run's bytes cut into reads of 1 to 20 bytes, 1 ms apart. */
  function traffic(seed: number) {
    const r = random(seed);
    const messages: number[][] = [];
    const chunks: RawChunk[] = [];
    let ts = 0;
    for (let run = 0; run < 60; run++) {
      const frames = Array.from({ length: 1 + r.int(4) }, () => message(r));
      messages.push(...frames);
      const stream = frames.flat();
      const direction: Direction = r.next() < 0.3 ? "tx" : "rx";
      ts += 50;
      for (let at = 0; at < stream.length; ) {
        const end = Math.min(stream.length, at + 1 + r.int(20));
        chunks.push(chunk(formatHexBytes(stream.slice(at, end)), (ts += 1), direction));
        at = end;
      }
    }
    return { messages, chunks, r };
  }

  it.each([1, 2, 3])("come out whole however the reads cut them, fed at once or in batches (seed %i)", (seed) => {
    const { messages, chunks, r } = traffic(seed);
    const whole = splitModbusFrames(chunks, 9600);
    expect(whole.map((f) => f.bytes)).toEqual(messages);
    expect(whole.every((f) => f.crcValid)).toBe(true);

    const rows = modbusFrameRows(9600);
    const fed: RawChunk[] = [];
    while (fed.length < chunks.length) {
      fed.push(...chunks.slice(fed.length, fed.length + 1 + r.int(8)));
      expect(rows.update(fed).rows).toEqual(splitModbusFrames(fed, 9600));
    }
  });
});
