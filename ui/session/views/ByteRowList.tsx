// The virtualised list of the byte views, following the last row while autoscroll is on. Slots are
// keyed by position: at the buffer's cap nearly every visible row is new on each tick, and filling
// the slots already there costs less than mounting new ones.

import { useCallback, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { elementScroll, useVirtualizer } from "@tanstack/react-virtual";
import type { RawChunk } from "../store/sessionTypes";
import type { RowWindow } from "./streamRows";
import { useFollowBottom, useHeldHeight } from "../useFollowBottom";
import { chunkPlace, useShownPlace, type ShownPlace } from "../viewPlace";

/** The place of a byte view as it comes into sight (see `useShownPlace`). */
export type ByteViewPlace = ShownPlace<{ chunk: RawChunk; offset: number }>;

/** The place of a byte view drawn while the pane's flag is `autoScroll`; its `following` says whether its rows follow. */
export function useByteViewPlace(autoScroll: boolean, onAutoScrollChange: (atBottom: boolean) => void): ByteViewPlace {
  return useShownPlace(autoScroll, onAutoScrollChange, chunkPlace);
}

export interface ByteRowListProps<T> {
  list: RowWindow<T>;
  /** First height guess of a row, in px. */
  estimateSize: (row: T) => number;
  overscan: number;
  /** Whether it follows its last row, where it was left, and what a user scroll tells the pane. */
  place: ByteViewPlace;
  hidden: boolean;
  /** When this changes while autoscroll is off, the reader's last scroll position is put back (the rows were laid out anew). */
  keepPlaceOn?: unknown;
  /** Draws one row; `key` stays with the row while older rows leave, for state that follows a row. */
  renderRow: (row: T, key: number) => ReactNode;
}

export function ByteRowList<T>(props: ByteRowListProps<T>) {
  const { list, estimateSize, place, keepPlaceOn, renderRow } = props;
  const autoScroll = place.following;
  const { rows, firstKey } = list;
  const scrollRef = useRef<HTMLDivElement>(null);
  const markOwn = useRef<(top: number) => void>(() => {});
  const following = useRef(autoScroll);
  following.current = autoScroll;
  const dragging = useRef<() => boolean>(() => false);
  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scrollRef.current,
    // The list's own moves (following, keeping rows in place as they are measured) are not the user's.
    // Paused, the list places itself: a move of the virtualizer's own that is no adjustment is then a
    // late retry of one the list's end cut short, which would put back a place the user has left since.
    // While the user holds the scroll bar, the list stands where the thumb is.
    scrollToFn: (offset, options, instance) => {
      if ((options.adjustments === undefined && !following.current) || dragging.current()) return;
      markOwn.current(offset + (options.adjustments ?? 0));
      elementScroll(offset, options, instance);
    },
    estimateSize: useCallback((i: number) => (i < rows.length ? estimateSize(rows[i]) : 60), [rows, estimateSize]),
    overscan: props.overscan,
  });

  const savedTop = useRef(0);
  const { markOwnScroll, isDragging, holding } = useFollowBottom({
    scrollRef,
    itemCount: rows.length,
    autoScroll,
    onAutoScrollChange: place.onAutoScrollChange,
    scrollToLast: () => virtualizer.scrollToIndex(rows.length - 1, { align: "end" }),
    followOn: [list],
    onUserScroll: (el) => {
      placement.current = null;
      savedTop.current = el.scrollTop;
    },
    placeNow: () => {
      const el = scrollRef.current;
      const item = el ? virtualizer.getVirtualItemForOffset(el.scrollTop) : undefined;
      const chunk = item ? list.chunkAt(item.index) : undefined;
      return el && item && chunk ? { chunk, offset: el.scrollTop - item.start } : undefined;
    },
  });
  markOwn.current = markOwnScroll;
  dragging.current = isDragging;

  // Shown again while paused, the list goes back to where it was left: the row that begins in the same
  // chunk, or the first one after it. The row is held there until the user scrolls, as the rows around
  // it are measured only once drawn there (by its key, which stays while older rows leave).
  const [startAt] = useState(() => {
    const start = place.start;
    if (!start) return null;
    const row = list.rowOf(start.chunk);
    const same = row >= 0 && list.chunkAt(row) === start.chunk;
    return { key: list.firstKey + Math.max(0, row), offset: same ? start.offset : 0 };
  });
  const placement = useRef(startAt);
  useLayoutEffect(() => {
    const el = scrollRef.current;
    const at = placement.current;
    if (!el || !at) return;
    if (autoScroll) {
      placement.current = null;
      return;
    }
    const item = virtualizer.measurementsCache[at.key - list.firstKey];
    if (!item) return;
    const top = item.start + at.offset;
    if (Math.abs(el.scrollTop - top) < 1) return;
    markOwnScroll(top);
    el.scrollTop = top;
    savedTop.current = top;
  });

  const rowsHeight = useHeldHeight(virtualizer.getTotalSize(), holding);

  const firstPlaceKey = useRef(keepPlaceOn);
  useEffect(() => {
    if (autoScroll || firstPlaceKey.current === keepPlaceOn) return;
    const frame = requestAnimationFrame(() => {
      const el = scrollRef.current;
      if (!el) return;
      markOwnScroll(savedTop.current);
      el.scrollTop = savedTop.current;
    });
    return () => cancelAnimationFrame(frame);
    // Only a change of keepPlaceOn puts the place back.
  }, [keepPlaceOn]);

  return (
    // Focusable on a click, so the keys that scroll it reach it (and tell it the user scrolled).
    <div className="vx-bytes-scroll" ref={scrollRef} hidden={props.hidden} tabIndex={-1}>
      <div className="vx-bytes-rows" style={{ height: rowsHeight }}>
        {virtualizer.getVirtualItems().map((item) => {
          if (item.index >= rows.length) return null;
          return (
            <div
              key={item.key}
              data-index={item.index}
              ref={virtualizer.measureElement}
              className="vx-bytes-slot"
              style={{ transform: `translateY(${item.start}px)` }}
            >
              {renderRow(rows[item.index], firstKey + item.index)}
            </div>
          );
        })}
      </div>
    </div>
  );
}
