// The CSV of the plot's visible window: one header line, then one line per
// sample with its number and every channel's value.

import type { PlotData } from "./plotSeries";

const NEEDS_QUOTES = /[",\r\n]/;

/** One CSV field; a field holding a comma, a quote or a line break is quoted with its quotes doubled. */
export function csvField(text: string): string {
  return NEEDS_QUOTES.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

/** The samples in [start, end) as CSV lines joined by LF, or null when there are no channels. */
export function plotCsvText(data: PlotData, start: number, end: number): string | null {
  if (data.channels.length === 0) return null;
  const rows = [["sample", ...data.channels.map((channel) => csvField(channel.label))].join(",")];
  const last = Math.min(end, data.ticks.length);
  for (let sample = Math.max(0, start); sample < last; sample++) {
    const cells = [String(data.ticks[sample])];
    // String() of a double is the shortest text that reads back as the same double.
    for (const channel of data.channels) {
      const value = channel.values[sample];
      cells.push(value === null ? "" : String(value));
    }
    rows.push(cells.join(","));
  }
  return rows.join("\n");
}

export function plotCsvFileName(now: number): string {
  return `plot_${now}.csv`;
}

/** Downloads the window's CSV; nothing happens without channels. */
export function exportPlotCsv(data: PlotData, start: number, end: number): void {
  const text = plotCsvText(data, start, end);
  if (text === null) return;
  const url = URL.createObjectURL(new Blob([text], { type: "text/csv" }));
  const link = document.createElement("a");
  link.href = url;
  link.download = plotCsvFileName(Date.now());
  link.click();
  // Revoked on the next turn: the click has started the download by then.
  setTimeout(() => URL.revokeObjectURL(url), 0);
}
