// Where a scrolling view stands while the pane does not follow the newest data. The pane keeps one
// autoscroll flag for all its views and sessions; each view (by session, placement and mode) keeps its
// own place within it: a paused view left and shown again is put back where it was, and one shown for
// the first time while paused keeps to its newest rows until the user moves it.

import { createContext, useContext, useState } from "react";
import type { RawChunk } from "./store/sessionTypes";

/**
 * The row at a paused view's top, named by what outlasts the view (a console line's number, or the
 * first raw chunk of a byte view's row), and how far the view's top lay below that row's top.
 */
export type ViewPlace = { line: number; offset: number } | { chunk: RawChunk; offset: number };

/** What the pane hands the view it shows in one place: where that view was left, and what it tells the pane. */
export interface ViewPlaceSlot {
  /** Where the view was left paused, or undefined: it was following, or was never shown. */
  saved: () => ViewPlace | undefined;
  /** Keeps where the view is left: its place while paused, undefined while it follows. */
  keep: (place: ViewPlace | undefined) => void;
  /** Told whether rows newer than those in sight lie below them. */
  onNewerBelow: (newer: boolean) => void;
}

export const ViewPlaceContext = createContext<ViewPlaceSlot | null>(null);

export interface ShownPlace<P> {
  /** Whether the view keeps its newest rows in sight: the pane follows, or the view has no place of its own yet. */
  following: boolean;
  /** The place to put the view at as it is first drawn, while paused. */
  start: P | undefined;
  /** Tells the pane whether a user scroll left the view at its bottom; away from it, the view has a place of its own. */
  onAutoScrollChange: (atBottom: boolean) => void;
  slot: ViewPlaceSlot | null;
}

/**
 * The place of a view as it comes into sight: `pick` reads a saved place of this view's kind. Shown
 * while the pane is paused, a view goes back to its saved place; without one it keeps to its newest
 * rows until the user's first scroll away from them.
 */
export function useShownPlace<P extends ViewPlace>(
  autoScroll: boolean,
  onAutoScrollChange: (atBottom: boolean) => void,
  pick: (place: ViewPlace) => P | undefined,
): ShownPlace<P> {
  const slot = useContext(ViewPlaceContext);
  const [start] = useState(() => {
    const saved = autoScroll ? undefined : slot?.saved();
    return saved && pick(saved);
  });
  const [keepsNewest, setKeepsNewest] = useState(!autoScroll && start === undefined);
  // Once the pane follows, its flag alone says what the view does.
  if (autoScroll && keepsNewest) setKeepsNewest(false);
  return {
    following: autoScroll || keepsNewest,
    start,
    onAutoScrollChange: (atBottom) => {
      if (!atBottom) setKeepsNewest(false);
      onAutoScrollChange(atBottom);
    },
    slot,
  };
}

/** A console place, when `place` is one. */
export const linePlace = (place: ViewPlace) => ("line" in place ? place : undefined);

/** A byte view's place, when `place` is one. */
export const chunkPlace = (place: ViewPlace) => ("chunk" in place ? place : undefined);
