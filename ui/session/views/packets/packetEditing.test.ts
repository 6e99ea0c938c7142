import { describe, expect, it } from "vitest";
import type { PacketType } from "./packetConfig";
import {
  atLeastOneEntry,
  gapEntry,
  matchChipText,
  matchOffsetEntry,
  newPacketField,
  newPacketType,
  offsetEntry,
  withFieldType,
} from "./packetEditing";

describe("number entries", () => {
  it.each<[string, number, number, number, number]>([
    // entry, gap, frame length, offset, match offset
    ["", 10, 1, 0, -1],
    ["0", 10, 1, 0, 0],
    ["-5", 1, 1, 0, 0],
    ["25", 25, 25, 25, 25],
    ["12ms", 12, 12, 12, 12],
    ["abc", 10, 1, 0, 0],
  ])("%j", (entry, gap, length, offset, matchOffset) => {
    expect([gapEntry(entry), atLeastOneEntry(entry), offsetEntry(entry), matchOffsetEntry(entry)]).toEqual([gap, length, offset, matchOffset]);
  });
});

describe("new types and fields", () => {
  it("the first type is 'Type 1' in green as a catch-all; the ninth takes green again", () => {
    const types: PacketType[] = [];
    for (let i = 0; i < 9; i++) types.push(newPacketType(types));
    expect(types[0]).toMatchObject({ name: "Type 1", color: "#4ade80", matchOffset: -1, matchValue: "", fields: [] });
    expect(types[1].color).toBe("#38bdf8");
    expect(types[8]).toMatchObject({ name: "Type 9", color: "#4ade80" });
  });

  it("a new field is an unnamed uint8 at offset 0", () => {
    expect(newPacketField("x")).toEqual({ id: "x", name: "", offset: 0, length: 1, type: "uint8" });
  });

  it("uint32 LE to ASCII keeps length 4; back to int8 sets 1", () => {
    const field = withFieldType(newPacketField("x"), "uint32_le");
    expect(field.length).toBe(4);
    const text = withFieldType(field, "ascii");
    expect(text).toMatchObject({ type: "ascii", length: 4 });
    expect(withFieldType(text, "int8").length).toBe(1);
  });
});

describe("matchChipText", () => {
  const base = newPacketType([], "t");
  it.each<[Partial<PacketType>, string]>([
    [{ matchOffset: -1, matchValue: "2E" }, "catch-all"],
    [{ matchOffset: 2, matchValue: " " }, "catch-all"],
    [{ matchOffset: 2, matchValue: "0x2e" }, "byte[2]=0x2E"],
    [{ matchOffset: 0, matchValue: " 0X7f " }, "byte[0]=0x7F"],
  ])("%j", (change, text) => {
    expect(matchChipText({ ...base, ...change })).toBe(text);
  });
});
