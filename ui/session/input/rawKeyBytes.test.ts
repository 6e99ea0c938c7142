import { describe, expect, it } from "vitest";
import { rawKeyBytes, type RawKey } from "./rawKeyBytes";
import { applyEchoKey } from "./rawEcho";

type Mods = Partial<Omit<RawKey, "key">>;
const press = (key: string, mods: Mods = {}): RawKey => ({
  key,
  ctrlKey: false,
  metaKey: false,
  altKey: false,
  ...mods,
});
const ctrl = { ctrlKey: true };

describe("rawKeyBytes", () => {
  it.each<[string, RawKey, number[] | null]>([
    ["Ctrl+C", press("c", ctrl), [3]],
    ["Ctrl+Shift+C", press("C", ctrl), [3]],
    ["Ctrl+A", press("a", ctrl), [1]],
    ["Ctrl+Z", press("z", ctrl), [26]],
    ["Ctrl+@", press("@", ctrl), [0]],
    ["Ctrl+2", press("2", ctrl), [0]],
    ["Ctrl+[", press("[", ctrl), [27]],
    ["Ctrl+\\", press("\\", ctrl), [28]],
    ["Ctrl+]", press("]", ctrl), [29]],
    ["Ctrl+^", press("^", ctrl), [30]],
    ["Ctrl+_", press("_", ctrl), [31]],
    ["Ctrl+1", press("1", ctrl), null],
    ["Ctrl+ß (upper-cases to two letters)", press("ß", ctrl), null],
    ["Ctrl+Alt+C (AltGr)", press("c", { ctrlKey: true, altKey: true }), null],
    ["Ctrl+Meta+C", press("c", { ctrlKey: true, metaKey: true }), null],
    ["Alt+a", press("a", { altKey: true }), null],
    ["Meta+a", press("a", { metaKey: true }), null],
  ])("%s", (_, event, bytes) => {
    expect(rawKeyBytes(event, "\n")).toEqual(bytes);
  });

  it.each<[string, number[]]>([
    ["Escape", [27]],
    ["Tab", [9]],
    ["Backspace", [127]],
    ["Delete", [27, 91, 51, 126]],
    ["ArrowUp", [27, 91, 65]],
    ["ArrowDown", [27, 91, 66]],
    ["ArrowRight", [27, 91, 67]],
    ["ArrowLeft", [27, 91, 68]],
    ["Home", [27, 91, 72]],
    ["End", [27, 91, 70]],
    ["PageUp", [27, 91, 53, 126]],
    ["PageDown", [27, 91, 54, 126]],
    ["F1", [27, 79, 80]],
    ["F2", [27, 79, 81]],
    ["F3", [27, 79, 82]],
    ["F4", [27, 79, 83]],
    ["F5", [27, 91, 49, 53, 126]],
    ["F6", [27, 91, 49, 55, 126]],
  ])("named key %s, with and without modifiers", (key, bytes) => {
    expect(rawKeyBytes(press(key), "\n")).toEqual(bytes);
    expect(rawKeyBytes(press(key, { altKey: true }), "\n")).toEqual(bytes);
    expect(rawKeyBytes(press(key, { ctrlKey: true, metaKey: true }), "\n")).toEqual(bytes);
  });

  it.each<[string, string, number[]]>([
    ["CR LF", "\r\n", [13, 10]],
    ["LF", "\n", [10]],
    ["CR", "\r", [13]],
    ["none", "", [13]],
  ])("Enter with line ending %s, also with Ctrl", (_, ending, bytes) => {
    expect(rawKeyBytes(press("Enter"), ending)).toEqual(bytes);
    expect(rawKeyBytes(press("Enter", ctrl), ending)).toEqual(bytes);
  });

  it.each<[string, string, number[] | null]>([
    ["ASCII letter", "a", [0x61]],
    ["space", " ", [0x20]],
    ["two-byte UTF-8", "é", [0xc3, 0xa9]],
    ["three-byte UTF-8", "€", [0xe2, 0x82, 0xac]],
    ["emoji outside the BMP", "😀", null],
    ["lone surrogate", "\ud83d", null],
    ["F7", "F7", null],
    ["F12", "F12", null],
    ["Insert", "Insert", null],
    ["Shift", "Shift", null],
  ])("printable and excluded keys: %s", (_, key, bytes) => {
    expect(rawKeyBytes(press(key), "\n")).toEqual(bytes);
  });

  it("Shift+Tab sends HT and Alt+ArrowUp the plain arrow", () => {
    expect(rawKeyBytes(press("Tab"), "\n")).toEqual([9]);
    expect(rawKeyBytes(press("ArrowUp", { altKey: true }), "\n")).toEqual([27, 91, 65]);
  });
});

describe("applyEchoKey", () => {
  it("a, b, Backspace, c shows 'ac'; Enter empties the buffer", () => {
    let buffer = "";
    for (const key of ["a", "b", "Backspace", "c"]) buffer = applyEchoKey(buffer, press(key));
    expect(buffer).toBe("ac");
    expect(applyEchoKey(buffer, press("Enter"))).toBe("");
  });

  it.each<[string, RawKey, string]>([
    ["Tab", press("Tab"), "ab"],
    ["Escape", press("Escape"), "ab"],
    ["an arrow", press("ArrowLeft"), "ab"],
    ["Ctrl+C", press("c", ctrl), "ab"],
    ["a plain letter", press("x"), "abx"],
  ])("%s leaves the buffer as it is or appends", (_, event, after) => {
    expect(applyEchoKey("ab", event)).toBe(after);
  });
});
