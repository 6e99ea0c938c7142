// The setup dialog's preview: which of the session's recent received lines
// the current settings would plot, and with which values.

import type { SessionLine } from "../../store/sessionTypes";
import { parsePlotLine, type PlotConfig, type PlotPoint } from "./plotParser";

/** Lines of the buffer's tail that the pane hands to the dialog. */
const SAMPLE_WINDOW = 400;
/** Lines the preview reads. */
const SCANNED_LINES = 300;
/** Lines the preview lists. */
const SHOWN_ROWS = 60;

export interface PreviewRow {
  text: string;
  points: PlotPoint[] | null;
}

export interface PlotPreview {
  scanned: number;
  matched: number;
  /** Labels in order of first appearance among the scanned lines. */
  channels: string[];
  rows: PreviewRow[];
}

/** The texts of the received lines among the last 400 lines of the buffer, oldest first. */
export function previewSampleLines(lines: readonly SessionLine[]): string[] {
  return lines
    .slice(-SAMPLE_WINDOW)
    .filter((line) => line.direction === "rx")
    .map((line) => line.data);
}

export function plotPreview(sampleLines: readonly string[], config: PlotConfig): PlotPreview {
  const scannedLines = sampleLines.slice(-SCANNED_LINES);
  const parsed = scannedLines.map((text) => ({ text, points: parsePlotLine(text, config) }));
  const channels: string[] = [];
  let matched = 0;
  for (const row of parsed) {
    if (row.points === null) continue;
    matched++;
    for (const point of row.points) if (!channels.includes(point.label)) channels.push(point.label);
  }
  return { scanned: scannedLines.length, matched, channels, rows: parsed.slice(-SHOWN_ROWS) };
}
