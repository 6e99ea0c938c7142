// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { resolveThemeColour } from "./plotTheme";

afterEach(() => document.documentElement.removeAttribute("style"));

describe("resolveThemeColour", () => {
  it.each([
    { asked: "--vellox-ch-01", colour: "#e85a4f" },
    { asked: "var(--vellox-ch-01)", colour: "#e85a4f" },
    { asked: "--vellox-missing", colour: "#888" },
  ])("$asked gives $colour", ({ asked, colour }) => {
    document.documentElement.style.setProperty("--vellox-ch-01", " #e85a4f");
    expect(resolveThemeColour(asked)).toBe(colour);
  });
});
