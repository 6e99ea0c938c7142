import { afterEach, describe, expect, it } from "vitest";
import { recallPortSettings, rememberPortSettings } from "./portMemory";

afterEach(() => localStorage.clear());

const full = { baudRate: 9600, dataBits: 7, parity: "even", stopBits: 2, flowControl: "hardware" };

describe("remembered port settings", () => {
  it("gives back what the last successful open stored, for that port only", () => {
    rememberPortSettings("/dev/ttyUSB0", full);
    rememberPortSettings("COM3", { ...full, baudRate: 57600 });
    expect(recallPortSettings("/dev/ttyUSB0")).toEqual({ kind: "full", settings: full });
    expect(recallPortSettings("COM9")).toBeNull();
    expect(JSON.parse(localStorage.getItem("serial_port_config") ?? "")).toHaveProperty("COM3.baudRate", 57600);
  });

  it("falls back to the baud memory for ports without an entry", () => {
    localStorage.setItem("serial_baud_memory", JSON.stringify({ COM3: 19200, COM4: "38400", COM5: "x" }));
    expect(recallPortSettings("COM3")).toEqual({ kind: "baud", baudRate: 19200 });
    expect(recallPortSettings("COM4")).toEqual({ kind: "baud", baudRate: 38400 });
    expect(recallPortSettings("COM5")).toBeNull();
  });

  it.each<[string, string]>([
    ["not JSON", "{oops"],
    ["an array", "[1,2]"],
    ["entry not an object", JSON.stringify({ COM3: "9600" })],
    ["baud rate a text", JSON.stringify({ COM3: { ...full, baudRate: "9600" } })],
    ["baud rate null", JSON.stringify({ COM3: { ...full, baudRate: null } })],
    ["baud rate fractional", JSON.stringify({ COM3: { ...full, baudRate: 96.5 } })],
  ])("ignores a config whose shape is wrong: %s", (_name, text) => {
    localStorage.setItem("serial_port_config", text);
    expect(recallPortSettings("COM3")).toBeNull();
  });

  it("replaces unusable line settings of a valid entry with the defaults", () => {
    localStorage.setItem(
      "serial_port_config",
      JSON.stringify({ COM3: { baudRate: 4800, dataBits: "7", parity: 1, stopBits: 3, flowControl: null } }),
    );
    expect(recallPortSettings("COM3")).toEqual({
      kind: "full",
      settings: { baudRate: 4800, dataBits: 8, parity: "none", stopBits: 1, flowControl: "none" },
    });
  });

  it("does not read inherited object keys as ports", () => {
    localStorage.setItem("serial_port_config", "{}");
    expect(recallPortSettings("constructor")).toBeNull();
    expect(recallPortSettings("__proto__")).toBeNull();
  });

  it("overwrites an unreadable config at the next open", () => {
    localStorage.setItem("serial_port_config", "garbage");
    rememberPortSettings("COM3", full);
    expect(recallPortSettings("COM3")).toEqual({ kind: "full", settings: full });
  });

  it("stores exactly the five settings", () => {
    rememberPortSettings("COM3", { ...full, extra: true } as typeof full);
    expect(Object.keys(JSON.parse(localStorage.getItem("serial_port_config") ?? "{}").COM3)).toEqual([
      "baudRate",
      "dataBits",
      "parity",
      "stopBits",
      "flowControl",
    ]);
  });
});
