import { describe, expect, it } from "vitest";
import { display_port_name, channelColourAt, plural } from "./constants";
import { channelFigures, formatFigure } from "./channelFigures";
import { rxColourAfterThemeChange } from "./appearance";

describe("display names, colours and plurals", () => {
  it.each<[string, string]>([
    ["/dev/ttyUSB0", "ttyUSB0"],
    ["COM3", "COM3"],
    ["/dev/dev/x", "dev/x"],
    ["Inbox/motor-test", "Inbox/motor-test"],
  ])("display_port_name(%s) = %s", (name, shown) => expect(display_port_name(name)).toBe(shown));

  it("wraps channel colours after twelve", () => {
    expect(channelColourAt(0)).toBe("var(--vellox-ch-01)");
    expect(channelColourAt(12)).toBe("var(--vellox-ch-01)");
    expect(channelColourAt(11)).toBe("var(--vellox-ch-12)");
  });

  it("pluralises counts", () => {
    expect([0, 1, 3].map((n) => plural(n, "session"))).toEqual(["0 sessions", "1 session", "3 sessions"]);
  });
});

describe("channel figures", () => {
  it("takes last, smallest and largest over the present values", () => {
    expect(channelFigures({ label: "t", values: [null, 3, -1, null, 2, null] })).toEqual({ last: 2, min: -1, max: 3 });
    expect(channelFigures({ label: "t", values: [null, null] })).toEqual({ last: null, min: null, max: null });
  });

  it.each<[number | null, string]>([
    [null, "—"],
    [1.5, "1.500"],
    [123.456, "123.5"],
    [-250, "-250.0"],
    [99.9999, "100.000"],
  ])("formatFigure(%s) = %s", (value, text) => expect(formatFigure(value)).toBe(text));
});

describe("received-text colour on a theme switch", () => {
  it.each<["dark" | "light", number, number]>([
    ["light", 0, -1],
    ["dark", -1, 0],
    ["light", -1, -1],
    ["dark", 0, 0],
    ["light", 5, 5],
  ])("to %s with %i gives %i", (theme, before, after) => expect(rxColourAfterThemeChange(theme, before)).toBe(after));
});
