// The plot view's movable window of samples: where it stands, how scrolling,
// zooming, seeking and the window-size field move it. Pure; the view keeps
// the state.

import { parseLeadingInt } from "../../../common/storage";

export const DEFAULT_WINDOW_SIZE = 500;
export const MIN_WINDOW_SIZE = 10;
export const MAX_WINDOW_SIZE = 10_000;
const ZOOM_FACTOR = 1.15;

export interface WindowState {
  size: number;
  live: boolean;
  /** Sample position of the window's start while not live. */
  viewStart: number;
}

export interface WindowRange {
  start: number;
  /** Exclusive. */
  end: number;
  maxStart: number;
}

export function windowRange(total: number, state: WindowState): WindowRange {
  const maxStart = Math.max(0, total - state.size);
  const start = state.live ? maxStart : Math.min(state.viewStart, maxStart);
  return { start, end: Math.min(start + state.size, total), maxStart };
}

/** Scrolling to position k: at or past the end (or none) goes live. */
export function scrolledTo(state: WindowState, total: number, k: number | null): WindowState {
  const { maxStart } = windowRange(total, state);
  if (k === null || k >= maxStart) return { ...state, live: true, viewStart: maxStart };
  return { ...state, live: false, viewStart: Math.min(Math.max(k, 0), maxStart) };
}

/** The window start a horizontal wheel step scrolls to, or null when everything is shown. */
export function wheelScrollTarget(state: WindowState, total: number, deltaX: number): number | null {
  if (total <= state.size) return null;
  const step = Math.max(1, Math.round(state.size * 0.05));
  return windowRange(total, state).start + Math.sign(deltaX) * step;
}

/** The window size after one vertical wheel step: larger when the wheel turns towards the user. */
export function zoomedSize(size: number, deltaY: number): number {
  const factor = deltaY > 0 ? ZOOM_FACTOR : 1 / ZOOM_FACTOR;
  return Math.round(Math.min(MAX_WINDOW_SIZE, Math.max(MIN_WINDOW_SIZE, size * factor)));
}

/** The size the window-size field's text sets, or null to show the current size again. */
export function windowSizeFromText(text: string): number | null {
  const typed = parseLeadingInt(text);
  return typed !== null && typed >= MIN_WINDOW_SIZE ? Math.min(typed, MAX_WINDOW_SIZE) : null;
}

/** The window after seeking to a line: centred on its sample when that lies outside; unchanged otherwise. */
export function seekWindow(state: WindowState, lineIndices: readonly number[], lineIndex: number): WindowState {
  const position = lineIndices.indexOf(lineIndex);
  if (position < 0) return state;
  const { start, end, maxStart } = windowRange(lineIndices.length, state);
  if (position >= start && position < end) return state;
  return { ...state, live: false, viewStart: Math.max(0, Math.min(position - Math.floor(state.size / 2), maxStart)) };
}

/** The window start a drag of `dx` pixels scrolls to (to the right shows earlier samples). */
export function dragScrollTarget(startAtPress: number, dx: number, size: number, chartWidth: number): number {
  return Math.round(startAtPress - (dx * size) / (chartWidth === 0 ? 1 : chartWidth));
}
