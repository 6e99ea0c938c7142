import { describe, expect, it } from "vitest";
import { bytesToHex } from "../../../common/hex";
import type { RawChunk } from "../../store/sessionTypes";
import { bytesOfHex } from "../byteViewTestKit";
import { DEFAULT_PACKET_CONFIG, migratePacketConfig, parseStoredPacketConfig, type PacketConfig, type PacketType } from "./packetConfig";
import { decodeFieldValue, decodePacketFields, formatFloat32, matchPacketType, packetStatusText, splitPackets } from "./packetFields";
import { readHexByteText, splitFrames } from "./packetFraming";

const chunk = (hex: string, ts = 0, direction: "rx" | "tx" = "rx"): RawChunk => ({ bytes: bytesOfHex(hex), ts, direction });
const config = (change: Partial<PacketConfig>): PacketConfig => ({ ...DEFAULT_PACKET_CONFIG, ...change });
const frames = (chunks: RawChunk[], change: Partial<PacketConfig>) =>
  splitFrames(chunks, config(change)).map((f) => bytesToHex(f.bytes));
const type = (name: string, matchOffset: number, matchValue: string, fields: PacketType["fields"] = []): PacketType => ({
  id: name,
  name,
  color: "#4ade80",
  matchOffset,
  matchValue,
  fields,
});

describe("readHexByteText", () => {
  it.each<[string, number | null]>([
    ["", null],
    ["   ", null],
    ["02", 2],
    [" 0x2e ", 0x2e],
    ["0X2E", 0x2e],
    ["02 03", 2],
    ["2Eh", 0x2e],
    ["-1", -1],
    ["1FF", 0x1ff],
  ])("%j", (text, value) => {
    expect(readHexByteText(text)).toBe(value);
  });

  it.each(["zz", "0x", "-", "g1"])("%j holds no number", (text) => {
    expect(readHexByteText(text)).toBeNaN();
  });
});

describe("framing", () => {
  it.each<[string, RawChunk[], Partial<PacketConfig>, string[]]>([
    ["no chunks", [], { mode: "gap" }, []],
    ["gap 10 ms: 0, 5 and 20 ms give two frames", [chunk("01", 0), chunk("02", 5), chunk("03", 20)], { gapMs: 10 }, ["01 02", "03"]],
    ["gap: a tx chunk between rx chunks", [chunk("01", 0), chunk("02", 1, "tx"), chunk("03", 2)], { gapMs: 10 }, ["01", "02", "03"]],
    ["gap below 1 counts as 1", [chunk("01", 0), chunk("02", 1), chunk("03", 3)], { gapMs: 0 }, ["01 02", "03"]],
    ["delimiter start and end", [chunk("05 02 41 03 06 02 42")], { mode: "delimiter", startByte: "02", endByte: "03" }, ["02 41 03", "02 42"]],
    ["delimiter end only", [chunk("31 0A 32 0A 33")], { mode: "delimiter", endByte: "0A" }, ["31 0A", "32 0A", "33"]],
    ["delimiter start only", [chunk("99 02 41 02 42")], { mode: "delimiter", startByte: "02" }, ["02 41", "02 42"]],
    ["delimiter across chunks and directions", [chunk("02 41", 0), chunk("42 03", 50, "tx")], { mode: "delimiter", startByte: "02", endByte: "03" }, ["02 41 42 03"]],
    ["delimiter: no end marker yet", [chunk("02 41 42")], { mode: "delimiter", startByte: "02", endByte: "03" }, ["02 41 42"]],
    ["delimiter: an empty packet between start and end", [chunk("02 03")], { mode: "delimiter", startByte: "02", endByte: "03" }, ["02 03"]],
    ["delimiter: start 'zz' opens nothing", [chunk("02 41 03")], { mode: "delimiter", startByte: "zz", endByte: "03" }, []],
    ["delimiter: end 'zz' closes nothing", [chunk("31 0A 32")], { mode: "delimiter", endByte: "zz" }, ["31 0A 32"]],
    ["delimiter: a start past 255 matches no byte", [chunk("FF 01")], { mode: "delimiter", startByte: "1FF" }, []],
    ["delimiter: both blank falls back to a 10 ms gap", [chunk("01", 0), chunk("02", 10), chunk("03", 21)], { mode: "delimiter" }, ["01 02", "03"]],
    ["fixed 4 over 10 bytes", [chunk("00 01 02 03 04"), chunk("05 06 07 08 09", 99, "tx")], { mode: "fixed", frameLength: 4 }, ["00 01 02 03", "04 05 06 07", "08 09"]],
    ["fixed 3 across chunks, an empty one among them", [chunk("01 02"), chunk(""), chunk("03 04 05 06 07"), chunk("08")], { mode: "fixed", frameLength: 3 }, ["01 02 03", "04 05 06", "07 08"]],
    ["delimiter: start and end bytes at chunk edges", [chunk("41 02"), chunk("42"), chunk("03 02")], { mode: "delimiter", startByte: "02", endByte: "03" }, ["02 42 03", "02"]],
    ["fixed 0", [chunk("00 01")], { mode: "fixed", frameLength: 0 }, []],
    ["fixed negative", [chunk("00 01")], { mode: "fixed", frameLength: -3 }, []],
  ])("%s", (_, chunks, change, expected) => {
    expect(frames(chunks, change)).toEqual(expected);
  });

  it("an unknown mode gives no frames", () => {
    expect(splitFrames([chunk("01")], { ...DEFAULT_PACKET_CONFIG, mode: "other" as PacketConfig["mode"] })).toEqual([]);
  });

  it("a frame takes the time and direction of its first byte", () => {
    const [frame] = splitFrames([chunk("31", 7, "tx"), chunk("32 0A", 30)], config({ mode: "delimiter", endByte: "0A" }));
    expect([frame.ts, frame.direction]).toEqual([7, "tx"]);
  });
});

describe("matchPacketType", () => {
  const a = type("A", 0, "0x2E");
  const b = type("B", -1, "");
  it.each<[string, PacketType[], string, string | null]>([
    ["A matches its byte", [a, b], "2E 01", "A"],
    ["others fall to the catch-all", [a, b], "2F 01", "B"],
    ["catch-all first takes everything", [b, a], "2E 01", "B"],
    ["a blank value is a catch-all", [type("C", 3, " ")], "00", "C"],
    ["an offset past the frame never matches", [type("D", 5, "00")], "00 00", null],
    ["a value without digits never matches", [type("E", 0, "zz")], "00", null],
    ["no types", [], "00", null],
  ])("%s", (_, types, hex, name) => {
    expect(matchPacketType(Array.from(bytesOfHex(hex)), types)?.name ?? null).toBe(name);
  });
});

describe("field decoding", () => {
  it.each<[string, string, number, string]>([
    ["uint8", "FF", 1, "255"],
    ["int8", "FF", 1, "-1"],
    ["int8", "7F", 1, "127"],
    ["uint16_le", "34 12", 2, "4660"],
    ["uint16_be", "12 34", 2, "4660"],
    ["int16_le", "FF FF", 2, "-1"],
    ["int16_be", "80 00", 2, "-32768"],
    ["uint32_le", "00 01 00 00", 4, "256"],
    ["uint32_be", "00 00 01 00", 4, "256"],
    ["uint32_be", "FF FF FF FF", 4, "4294967295"],
    ["float32_le", "00 00 C0 3F", 4, "1.5"],
    ["float32_be", "47 C3 50 00", 4, "100000"],
    ["float32_be", "4B 64 E1 C0", 4, "1.50000e+7"],
    ["float32_be", "7F C0 00 00", 4, "NaN"],
    ["float32_be", "FF 80 00 00", 4, "-Infinity"],
    ["ascii", "48 00 49", 3, "H.I"],
    ["bogus", "01 02", 2, "?"],
  ])("%s over %s", (fieldType, hex, length, value) => {
    expect(decodeFieldValue(Array.from(bytesOfHex(hex)), { offset: 0, length, type: fieldType })).toBe(value);
  });

  it.each<[string, number, number, string]>([
    ["int16_le", 1, 2, "-2"],
    ["int16_be", 1, 2, "-257"],
    ["uint16_be", 3, 2, "4660"],
    ["uint32_le", 1, 4, "873660414"],
    ["uint32_be", 2, 4, "4279383126"],
    ["ascii", 3, 2, ".4"],
  ])("%s at offset %i reads the bytes from there", (fieldType, offset, length, value) => {
    expect(decodeFieldValue(Array.from(bytesOfHex("00 FE FF 12 34 56")), { offset, length, type: fieldType })).toBe(value);
  });

  it("too few bytes give '?'", () => {
    expect(decodeFieldValue([1], { offset: 0, length: 1, type: "uint16_be" })).toBe("?");
  });

  it.each<[number, string]>([
    [23.4, "23.4"],
    [1, "1"],
    [0, "0"],
    [-0, "0"],
    [0.00123, "0.00123"],
    [100000, "100000"],
    [120000, "120000"],
    [999999.5, "1.00000e+6"],
    [-1.5e7, "-1.50000e+7"],
    [1.2345e-7, "1.23450e-7"],
    [0.000001, "0.000001"],
    [-2.5, "-2.5"],
    [Infinity, "Infinity"],
  ])("formatFloat32(%d)", (value, text) => {
    expect(formatFloat32(value)).toBe(text);
  });

  it("fields outside the frame or without a name are left out", () => {
    const t = type("T", -1, "", [
      { id: "1", name: "late", offset: 2, length: 2, type: "uint16_be" },
      { id: "2", name: "mid", offset: 1, length: 2, type: "uint16_be" },
      { id: "3", name: "", offset: 0, length: 1, type: "uint8" },
      { id: "4", name: "neg", offset: -1, length: 1, type: "uint8" },
      { id: "5", name: "zero", offset: 0, length: 0, type: "ascii" },
    ]);
    expect(decodePacketFields(Array.from(bytesOfHex("00 01 02")), t)).toEqual([{ name: "mid", value: "258" }]);
  });
});

describe("splitPackets over a growing chunk list", () => {
  it.each<[string, Partial<PacketConfig>]>([
    ["gap", { gapMs: 10 }],
    ["delimiter", { mode: "delimiter", startByte: "02", endByte: "03" }],
    ["fixed", { mode: "fixed", frameLength: 3 }],
  ])("%s mode keeps the packets already decoded and decodes the rest as a fresh list would", (_, change) => {
    const t = type("T", 0, "02", [{ id: "f", name: "v", offset: 1, length: 1, type: "uint8" }]);
    const c = config({ ...change, types: [t] });
    const chunks = [chunk("02 41 03", 0), chunk("02 42", 50)];
    const before = splitPackets(chunks, c);
    chunks.push(chunk("03", 52), chunk("02 43 03", 100));
    const after = splitPackets(chunks, c);
    expect(after[0]).toBe(before[0]);
    const fresh = splitPackets(chunks.map((k) => ({ ...k })), c);
    expect(after.map((p) => [p.bytes, p.decodedFields])).toEqual(fresh.map((p) => [p.bytes, p.decodedFields]));
    // Other types decode every frame again.
    const retyped = splitPackets(chunks, { ...c, types: [{ ...t, fields: [] }] });
    expect(retyped[0]).not.toBe(after[0]);
    expect(retyped[0].decodedFields).toEqual([]);
  });
});

describe("splitPackets and the status line", () => {
  it("cards carry type, fields and a height guess", () => {
    const t = type("T", 0, "AA", [{ id: "f", name: "v", offset: 1, length: 1, type: "uint8" }]);
    const [packet] = splitPackets([chunk("AA 07", 3)], config({ types: [t] }));
    expect(packet).toMatchObject({ ts: 3, matchedType: t, decodedFields: [{ name: "v", value: "7" }], estimatedHeight: 28 + 20 + 18 + 14 });
  });

  it.each<[string, RawChunk[], Partial<PacketConfig>, string]>([
    ["one unmatched frame", [chunk("01 02")], { mode: "fixed", frameLength: 8, types: [type("A", 0, "FF")] }, "1 frame · 0/1 matched · fixed mode"],
    ["no types", [chunk("01", 0), chunk("02", 50), chunk("03", 100)], {}, "3 frames · no types defined · gap mode"],
    ["no chunks", [], {}, "No data yet — frames will appear as bytes arrive."],
    ["chunks but no frames", [chunk("01")], { mode: "delimiter", startByte: "zz" }, "No frames — adjust frame mode settings."],
  ])("%s", (_, chunks, change, text) => {
    const c = config(change);
    expect(packetStatusText(splitPackets(chunks, c), chunks.length, c)).toBe(text);
  });
});

describe("stored configuration", () => {
  const field = { id: "f1", name: "temp", offset: 1, length: 2, type: "int16_le" };

  it("a top-level field list becomes one catch-all type 'Default'", () => {
    const migrated = migratePacketConfig({ mode: "fixed", frameLength: 4, fields: [field] });
    expect(migrated.mode).toBe("fixed");
    expect(migrated.frameLength).toBe(4);
    expect(migrated.types).toHaveLength(1);
    expect(migrated.types[0]).toMatchObject({ name: "Default", color: "#4ade80", matchOffset: -1, matchValue: "", fields: [field] });
    expect(migrated.types[0].id).toMatch(/^[0-9a-z]{1,7}$/);
    expect("fields" in migrated).toBe(false);
  });

  it("an empty top-level field list loads without types", () => {
    expect(migratePacketConfig({ fields: [] }).types).toEqual([]);
  });

  it("a stored type loses matchLength and keeps the rest", () => {
    const stored = { id: "t1", name: "A", color: "#38bdf8", matchOffset: 0, matchValue: "2E", matchLength: 1, fields: [field] };
    const migrated = migratePacketConfig({ types: [stored] });
    expect(migrated.types).toEqual([{ id: "t1", name: "A", color: "#38bdf8", matchOffset: 0, matchValue: "2E", fields: [field] }]);
  });

  it.each<[string, string | null]>([
    ["missing key", null],
    ["not JSON", "{oops"],
    ["JSON null", "null"],
    ["a number", "42"],
    ["a list", "[1,2]"],
    ["an empty object", "{}"],
  ])("%s gives the defaults", (_, stored) => {
    expect(parseStoredPacketConfig(stored)).toEqual(DEFAULT_PACKET_CONFIG);
  });

  it("keys of the wrong kind fall back one by one", () => {
    const stored = JSON.stringify({ mode: 3, gapMs: "20", startByte: 2, frameLength: 16, types: "none" });
    expect(parseStoredPacketConfig(stored)).toEqual({ ...DEFAULT_PACKET_CONFIG, frameLength: 16 });
    const oddType = JSON.stringify({ types: [7, { name: 5, matchOffset: "1", fields: [null, { name: "x" }] }] });
    const [t] = parseStoredPacketConfig(oddType).types;
    expect(t).toMatchObject({ name: "Type 1", color: "#4ade80", matchOffset: -1, matchValue: "", fields: [{ name: "x", offset: 0, length: 1, type: "uint8" }] });
  });

  it("a stored configuration reads back unchanged", () => {
    const c = config({ mode: "delimiter", startByte: "02", endByte: "03", types: [type("A", 0, "2E", [field])] });
    expect(parseStoredPacketConfig(JSON.stringify(c))).toEqual(c);
  });
});
