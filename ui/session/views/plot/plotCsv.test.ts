import { describe, expect, it } from "vitest";
import { csvField, plotCsvFileName, plotCsvText } from "./plotCsv";
import type { PlotData } from "./plotSeries";

const data: PlotData = {
  channels: [
    { label: "temp", values: [23.4, 1e21, 0.1 + 0.2, -5] },
    { label: "late", values: [null, null, 7, 8] },
  ],
  ticks: [40, 41, 42, 43],
  lineIndices: [100, 101, 102, 103],
};

describe("plotCsvText", () => {
  it("writes the window with empty cells before a channel's first value", () => {
    expect(plotCsvText(data, 0, 3)).toBe("sample,temp,late\n40,23.4,\n41,1e+21,\n42,0.30000000000000004,7");
  });

  it("writes only the rows of the window, without a line end after the last", () => {
    expect(plotCsvText(data, 3, 4)).toBe("sample,temp,late\n43,-5,8");
    expect(plotCsvText(data, 2, 2)).toBe("sample,temp,late");
  });

  it("gives nothing without channels", () => {
    expect(plotCsvText({ channels: [], ticks: [], lineIndices: [] }, 0, 10)).toBeNull();
  });

  it("quotes labels that would break the columns", () => {
    const odd: PlotData = { channels: [{ label: 'a,"b"', values: [1] }], ticks: [0], lineIndices: [0] };
    expect(plotCsvText(odd, 0, 1)).toBe('sample,"a,""b"""\n0,1');
  });
});

describe("csvField", () => {
  it.each([
    ["temp", "temp"],
    ["a b", "a b"],
    ["a,b", '"a,b"'],
    ['say "hi"', '"say ""hi"""'],
    ["two\nlines", '"two\nlines"'],
    ["cr\r", '"cr\r"'],
  ])("%j", (text, expected) => {
    expect(csvField(text)).toBe(expected);
  });
});

it("names the file after the time", () => {
  expect(plotCsvFileName(1_700_000_000_123)).toBe("plot_1700000000123.csv");
});
