import { afterEach, describe, expect, it } from "vitest";
import { readPreferences, shellSettings } from "./preferences";
import { parseLeadingInt, type StoredSetting } from "../common/storage";

afterEach(() => localStorage.clear());

describe("parseLeadingInt", () => {
  it.each<[string | null, number | null]>([
    ["115200", 115200],
    ["  42px", 42],
    ["-1", -1],
    ["+7", 7],
    ["abc", null],
    ["", null],
    [null, null],
    ["1e999", 1],
    ["99999999999999999999", null],
  ])("%j → %s", (text, value) => expect(parseLeadingInt(text)).toBe(value));
});

describe("stored preferences", () => {
  it("gives the defaults on an empty storage", () => {
    const prefs = readPreferences();
    expect(prefs).toMatchObject({
      rxColourChannel: 3,
      terminalFontSize: 13,
      defaultBaudRate: 115200,
      railView: "vault",
      sidebarWidth: 260,
      autoLogEnabled: true,
      wsEnabled: true,
      wsPort: 7825,
      wsPortInput: "7825",
    });
  });

  it("reads hand-edited values of the wrong shape as the defaults, never as NaN", () => {
    const stored: Record<string, string> = {
      serial_default_baud: "fast",
      serial_font_size: "{}",
      serial_terminal_rx_ch: "99",
      serial_sidebar_width: "wide",
      serial_ws_port: "70000",
      serial_theme: "purple",
    };
    for (const [k, v] of Object.entries(stored)) localStorage.setItem(k, v);
    const prefs = readPreferences();
    expect(prefs.defaultBaudRate).toBe(115200);
    expect(prefs.terminalFontSize).toBe(13);
    expect(prefs.rxColourChannel).toBe(3);
    expect(prefs.sidebarWidth).toBe(260);
    expect(prefs.wsPort).toBe(7825);
    expect(["dark", "light"]).toContain(prefs.theme);
    for (const value of Object.values(prefs)) if (typeof value === "number") expect(Number.isFinite(value)).toBe(true);
  });

  it("reads stored values with lenient number parsing and clamps the side bar width", () => {
    localStorage.setItem("serial_default_baud", "9600");
    localStorage.setItem("serial_font_size", "24");
    localStorage.setItem("serial_terminal_rx_ch", "-1");
    localStorage.setItem("serial_sidebar_width", "900");
    localStorage.setItem("serial_theme", "light");
    localStorage.setItem("serial_autolog_enabled", "false");
    expect(readPreferences()).toMatchObject({
      defaultBaudRate: 9600,
      terminalFontSize: 24,
      rxColourChannel: -1,
      sidebarWidth: 480,
      theme: "light",
      autoLogEnabled: false,
    });
  });

  // The stored texts are the ones earlier versions wrote, so a user's settings read on as they were.
  it.each<[keyof typeof shellSettings, unknown, string, string]>([
    ["theme", "light", "serial_theme", "light"],
    ["rxColourChannel", -1, "serial_terminal_rx_ch", "-1"],
    ["terminalFontSize", 24, "serial_font_size", "24"],
    ["defaultBaudRate", 9600, "serial_default_baud", "9600"],
    ["railView", null, "serial_rail_view", ""],
    ["railView", "tools", "serial_rail_view", "tools"],
    ["sidebarWidth", 300, "serial_sidebar_width", "300"],
    ["autoLogEnabled", false, "serial_autolog_enabled", "false"],
    ["wsEnabled", false, "serial_ws_enabled", "false"],
    ["wsPort", 9000, "serial_ws_port", "9000"],
  ])("%s written as %j is stored under its key and reads back", (name, value, key, text) => {
    const setting = shellSettings[name] as StoredSetting<unknown>;
    expect(setting.write(value)).toBe(true);
    expect(localStorage.getItem(key)).toBe(text);
    expect(setting.read()).toBe(value);
  });

  it.each<[string | null, string | null]>([
    [null, "vault"],
    ["", null],
    ["macros", "macros"],
    ["bogus", "vault"],
  ])("rail view stored as %j opens %j", (stored, view) => {
    if (stored !== null) localStorage.setItem("serial_rail_view", stored);
    expect(shellSettings.railView.read()).toBe(view);
  });
});
