import { describe, expect, it } from "vitest";
import type { RawChunk } from "../../store/sessionTypes";
import { formatHexBytes, parseHexBytes } from "../byteText";
import { modbusCrc16, modbusCrcValid } from "./crc16Modbus";
import {
  decodeModbusFrame,
  modbusAddressText,
  modbusFrameSummary,
  modbusFunctionText,
  modbusGapMs,
  modbusValueDetail,
  splitModbusFrames,
  type ModbusFrame,
} from "./modbusDecode";

const bytesOf = (hex: string) => parseHexBytes(hex);
const chunk = (hex: string, ts: number, direction: "rx" | "tx" = "rx"): RawChunk => ({ hex, ts, direction });
/** The frame's bytes followed by their CRC, low byte first. */
const withCrc = (hex: string) => {
  const b = bytesOf(hex);
  const crc = modbusCrc16(b);
  return formatHexBytes([...b, crc & 0xff, crc >> 8]);
};
const frameOf = (hex: string, direction: "rx" | "tx"): ModbusFrame => splitModbusFrames([chunk(hex, 0, direction)], 9600)[0];

describe("modbusCrc16", () => {
  it("check value over the ASCII digits 1 to 9", () => {
    expect(modbusCrc16([..."123456789"].map((c) => c.charCodeAt(0)))).toBe(0x4b37);
  });

  it.each<[string, string, boolean]>([
    ["a request", "01 03 00 00 00 0A C5 CD", true],
    ["a response", "01 03 04 00 0A 00 14 DA 3E", true],
    ["CRC bytes swapped", "01 03 00 00 00 0A CD C5", false],
    ["one data bit flipped", "01 03 00 01 00 0A C5 CD", false],
    ["3 bytes never valid", "01 83 02", false],
    ["empty", "", false],
  ])("validity: %s", (_, hex, valid) => {
    expect(modbusCrcValid(bytesOf(hex))).toBe(valid);
  });
});

describe("modbusGapMs", () => {
  it.each<[number, number]>([
    [9600, 4.0104],
    [0, 4.0104],
    [19200, 2.0052],
    [19250, 2],
    [115200, 2],
  ])("%i baud", (baud, gap) => {
    expect(modbusGapMs(baud)).toBeCloseTo(gap, 4);
  });
});

describe("splitModbusFrames", () => {
  const sizes = (frames: ModbusFrame[]) => frames.map((f) => f.bytes.length);

  it.each<[string, RawChunk[], number, number[]]>([
    ["no chunks", [], 9600, []],
    ["4 ms apart at 9600 joins", [chunk("01 03", 0), chunk("00 00", 4)], 9600, [4]],
    ["5 ms apart at 9600 splits", [chunk("01 03", 0), chunk("00 00", 5)], 9600, [2, 2]],
    ["2 ms apart at 115200 joins", [chunk("01", 0), chunk("02", 2)], 115200, [2]],
    ["3 ms apart at 115200 splits", [chunk("01", 0), chunk("02", 3)], 115200, [1, 1]],
    ["a direction change splits", [chunk("01 03", 0, "tx"), chunk("01 03", 1, "rx")], 9600, [2, 2]],
    ["a frame split across three chunks", [chunk("01 03 04", 0), chunk("00 0A 00", 1), chunk("14 DA 3E", 2)], 9600, [9]],
    ["a reopened recording frames at 9600", [chunk("01", 0), chunk("02", 4)], 0, [2]],
  ])("%s", (_, chunks, baud, expected) => {
    expect(sizes(splitModbusFrames(chunks, baud))).toEqual(expected);
  });

  it("a frame takes the time and direction of its first chunk and is checked", () => {
    const frames = splitModbusFrames(
      [chunk("01 03 00 00", 100, "tx"), chunk("00 0A C5 CD", 102, "tx"), chunk("01 03 04 00 0A 00 14 DA 3E", 150)],
      9600,
    );
    expect(frames.map((f) => [f.ts, f.direction, f.crcValid])).toEqual([
      [100, "tx", true],
      [150, "rx", true],
    ]);
    expect(frames[0].decoded?.fcName).toBe("Read Holding Registers");
  });
});

describe("decodeModbusFrame", () => {
  it.each<[string, string, "rx" | "tx", object]>([
    ["read holding request", "01 03 00 00 00 0A C5 CD", "tx", { address: 1, fc: 3, startAddress: 0, quantity: 10 }],
    ["read holding response", "01 03 04 00 0A 00 14 DA 3E", "rx", { byteCount: 4, values: [10, 20] }],
    ["byte count past the data reads the CRC word and stops at the end", "01 03 10 00 0A 00 14 EA 3D", "rx", { byteCount: 16, values: [10, 20, 59965] }],
    ["read coils response, bits least significant first", withCrc("01 01 01 05"), "rx", { byteCount: 1, values: [1, 0, 1, 0, 0, 0, 0, 0] }],
    ["read inputs request", withCrc("11 02 00 C4 00 16"), "tx", { address: 17, startAddress: 0xc4, quantity: 22 }],
    ["write single coil", withCrc("01 05 00 AC FF 00"), "tx", { startAddress: 0xac, value: 0xff00 }],
    ["write single register echo", withCrc("01 06 00 01 04 D2"), "rx", { startAddress: 1, value: 1234 }],
    ["write multiple coils request", withCrc("01 0F 00 13 00 0A 02 CD 01"), "tx", { startAddress: 0x13, quantity: 10 }],
    ["write multiple registers request", withCrc("01 10 00 01 00 02 04 00 0A 01 02"), "tx", { startAddress: 1, quantity: 2, values: [10, 258] }],
    ["write multiple registers response", withCrc("01 10 00 01 00 02"), "rx", { startAddress: 1, quantity: 2 }],
    ["quantity larger than the frame yields fewer values", withCrc("01 10 00 01 00 09 12 00 0A"), "tx", { quantity: 9, values: [10, expect.any(Number)] }],
  ])("%s", (_, hex, direction, expected) => {
    expect(decodeModbusFrame(bytesOf(hex), direction)).toMatchObject({ isException: false, ...expected });
  });

  it.each<[string, string, "rx" | "tx", string[]]>([
    ["read request too short", "01 03 00 00 00 0A C5", "tx", []],
    ["write multiple registers request under 9 bytes", withCrc("01 10 00 01 00 02"), "tx", []],
    ["unknown function", withCrc("01 41 00 01"), "rx", []],
  ])("%s keeps only the header fields", (_, hex, direction) => {
    const decoded = decodeModbusFrame(bytesOf(hex), direction);
    expect(Object.keys(decoded ?? {}).sort()).toEqual(["address", "fc", "fcName", "isException"]);
  });

  it.each<[string, object]>([
    ["01 83 02 C0 F1", { fc: 0x83, fcName: "Exception — Read Holding Registers", exceptionCode: 2, exceptionName: "Illegal Data Address" }],
    ["01 AB 07 1E F2", { fc: 0xab, fcName: "Exception (FC 2B)", exceptionCode: 7, exceptionName: "Code 0x7" }],
  ])("exception %s", (hex, expected) => {
    expect(decodeModbusFrame(bytesOf(hex), "rx")).toMatchObject({ isException: true, ...expected });
  });

  it("names an unknown function by its code and leaves frames under 4 bytes undecoded", () => {
    expect(decodeModbusFrame(bytesOf("01 41 00 01"), "rx")?.fcName).toBe("FC 0x41");
    expect(decodeModbusFrame(bytesOf("01 03 00"), "rx")).toBeNull();
  });
});

describe("frame columns and summary", () => {
  it.each<[string, string, "rx" | "tx", string]>([
    ["request", "01 03 00 00 00 0A C5 CD", "tx", "reg 0x0000  qty 10"],
    ["coil on", withCrc("01 05 00 AC FF 00"), "tx", "reg 0x00AC  = ON"],
    ["coil off", withCrc("01 05 00 AC 00 00"), "tx", "reg 0x00AC  = OFF"],
    ["coil other", withCrc("01 05 00 AC 12 34"), "tx", "reg 0x00AC  = 0x1234"],
    ["register value", withCrc("01 06 00 01 04 D2"), "tx", "reg 0x0001  = 1234 (0x04D2)"],
    ["more than 8 values", withCrc("01 03 14 00 01 00 02 00 03 00 04 00 05 00 06 00 07 00 08 00 09 00 0A"), "rx", "[1, 2, 3, 4, 5, 6, 7, 8 … +2]"],
    ["exception", "01 83 02 C0 F1", "rx", "Illegal Data Address"],
    ["undecoded", "01 03 00", "rx", "3 bytes"],
    ["decoded without parts", withCrc("01 41 00 01"), "rx", "6 bytes"],
  ])("summary of %s", (_, hex, direction, text) => {
    expect(modbusFrameSummary(frameOf(hex, direction))).toBe(text);
  });

  it.each<[string, string, string, boolean]>([
    ["01 83 02 C0 F1", "0x01", "0x83  Exception — Read Holding Registers", true],
    ["07 03 00", "0x07", "0x03", false],
    ["07", "0x07", "0x??", false],
  ])("Addr and Function of %s", (hex, address, fn, crcValid) => {
    const frame = frameOf(hex, "rx");
    expect([modbusAddressText(frame), modbusFunctionText(frame), frame.crcValid]).toEqual([address, fn, crcValid]);
  });

  it("Value card texts", () => {
    const coil = decodeModbusFrame(bytesOf(withCrc("01 05 00 AC FF 00")), "tx")!;
    const reg = decodeModbusFrame(bytesOf(withCrc("01 06 00 01 04 D2")), "tx")!;
    expect([0xff00, 0, 0x1234].map((v) => modbusValueDetail(coil, v))).toEqual(["ON (0xFF00)", "OFF (0x0000)", "0x1234"]);
    expect(modbusValueDetail(reg, 1234)).toBe("1234 (0x04D2)");
  });
});
