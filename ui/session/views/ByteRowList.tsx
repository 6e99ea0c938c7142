// The virtualised list of the byte views, following the last row while autoscroll is on. Slots are
// keyed by position: at the buffer's cap nearly every visible row is new on each tick, and filling
// the slots already there costs less than mounting new ones.

import { useCallback, useEffect, useRef, type ReactNode } from "react";
import { elementScroll, useVirtualizer } from "@tanstack/react-virtual";
import type { RowWindow } from "./streamRows";
import { useFollowBottom } from "../useFollowBottom";

export interface ByteRowListProps<T> {
  list: RowWindow<T>;
  /** First height guess of a row, in px. */
  estimateSize: (row: T) => number;
  overscan: number;
  autoScroll: boolean;
  /** Told after a user scroll whether the list is at its bottom. */
  onAutoScrollChange: (atBottom: boolean) => void;
  hidden: boolean;
  /** When this changes while autoscroll is off, the reader's last scroll position is put back (the rows were laid out anew). */
  keepPlaceOn?: unknown;
  /** Draws one row; `key` stays with the row while older rows leave, for state that follows a row. */
  renderRow: (row: T, key: number) => ReactNode;
}

export function ByteRowList<T>(props: ByteRowListProps<T>) {
  const { list, estimateSize, autoScroll, keepPlaceOn, renderRow } = props;
  const { rows, firstKey } = list;
  const scrollRef = useRef<HTMLDivElement>(null);
  const markOwn = useRef<(top: number) => void>(() => {});
  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scrollRef.current,
    // The list's own moves (following, keeping rows in place as they are measured) are not the user's.
    scrollToFn: (offset, options, instance) => {
      markOwn.current(offset + (options.adjustments ?? 0));
      elementScroll(offset, options, instance);
    },
    estimateSize: useCallback((i: number) => (i < rows.length ? estimateSize(rows[i]) : 60), [rows, estimateSize]),
    overscan: props.overscan,
  });

  const savedTop = useRef(0);
  const { markOwnScroll } = useFollowBottom({
    scrollRef,
    itemCount: rows.length,
    autoScroll,
    onAutoScrollChange: props.onAutoScrollChange,
    scrollToLast: () => virtualizer.scrollToIndex(rows.length - 1, { align: "end" }),
    followOn: [list],
    onUserScroll: (el) => {
      savedTop.current = el.scrollTop;
    },
  });
  markOwn.current = markOwnScroll;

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
      <div className="vx-bytes-rows" style={{ height: virtualizer.getTotalSize() }}>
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
