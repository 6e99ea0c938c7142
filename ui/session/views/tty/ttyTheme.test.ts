import { afterEach, describe, expect, it } from "vitest";
import { readTtyFontSize, readTtyTheme } from "./ttyTheme";

const root = document.documentElement;

afterEach(() => {
  root.removeAttribute("style");
});

describe("readTtyTheme", () => {
  it("falls back for every missing or blank variable", () => {
    root.style.setProperty("--vellox-ink", "   ");
    expect(readTtyTheme()).toEqual({
      background: "#141210",
      foreground: "#F2EBDE",
      cursor: "#FF6E5F",
      cursorAccent: "#141210",
      selectionBackground: "#3D3528",
    });
  });

  it("reads the set variables, the background twice", () => {
    root.style.setProperty("--vellox-bg", " #f5f1ea ");
    root.style.setProperty("--vellox-ink", "#222");
    root.style.setProperty("--vellox-accent", "#e0443a");
    root.style.setProperty("--vellox-border-strong", "#ccc");
    expect(readTtyTheme()).toEqual({
      background: "#f5f1ea",
      foreground: "#222",
      cursor: "#e0443a",
      cursorAccent: "#f5f1ea",
      selectionBackground: "#ccc",
    });
  });
});

describe("readTtyFontSize", () => {
  it.each<[string, string | null, number]>([
    ["missing", null, 13],
    ["pixels", "15px", 15],
    ["not a number", "large", 13],
    ["zero", "0px", 13],
    ["negative", "-4px", 13],
  ])("%s", (_, value, size) => {
    if (value !== null) root.style.setProperty("--terminal-font-size", value);
    expect(readTtyFontSize()).toBe(size);
  });
});
