// The console: a virtualised list of session lines with time stamps, ANSI
// colours, filter marks, rule tints and autoscroll.

import {
  useCallback,
  useEffect,
  useImperativeHandle,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type Ref,
  type RefObject,
} from "react";
import {
  defaultRangeExtractor,
  elementScroll,
  measureElement,
  observeElementOffset,
  useVirtualizer,
  type Key,
  type Range,
  type Virtualizer,
} from "@tanstack/react-virtual";
import type { Comment } from "../../bindings/records";
import type { SessionLine, SessionStatus } from "../store/sessionTypes";
import { compileRuleMatchers, firstMatchingRule, type HighlightRule, type RuleMatcher } from "./highlightRules";
import { findLinePosition, firstLineAtOrAfter } from "./lineFilter";
import { strippedText } from "./stripAnsi";
import { reachesBottom, useFollowBottom, useHeldHeight } from "../useFollowBottom";
import { linePlace, useShownPlace, type ViewPlace } from "../viewPlace";
import { compileUserPattern } from "./userPattern";
import { ConsoleRow } from "./ConsoleRow";
import "./console.css";

export interface ConsoleHandle {
  scrollToBottom: () => void;
  scrollToLine: (lineIndex: number) => void;
}

export interface ConsoleViewProps {
  /** Already filtered by the pane, in buffer order. May be the store's own array, changed in place. */
  lines: readonly SessionLine[];
  /** Changes whenever `lines` changes content (the session's change counter). */
  version: number;
  status: SessionStatus;
  autoScroll: boolean;
  onAutoScrollChange: (atBottom: boolean) => void;
  showTimestamps: boolean;
  showAnsi: boolean;
  highlight?: { text: string; isRegex: boolean };
  screenStartIndex: number;
  highlightRules: readonly HighlightRule[];
  commentsByLine?: ReadonlyMap<number, Comment>;
  onLineContextMenu?: (lineIndex: number, text: string, x: number, y: number) => void;
  highlightedLineIndex: number | null;
  onLineClick: (lineIndex: number) => void;
  paddingBottom?: number;
  ref?: Ref<ConsoleHandle>;
}

const ESTIMATED_ROW_HEIGHT = 20;
const OVERSCAN_ROWS = 20;
// While the view follows the newest lines it lays out only this many of the last rows, so a fold costs
// the same however full the buffer is; scrolling away lays out the whole list from the same first line.
export const FOLLOW_ROWS = 500;
// The first followed row moves on in steps of this many lines, so from one fold to the next the rows
// keep their places in the laid-out list (and their index attributes stay as they are).
const FOLLOW_STEP = 100;

/** The first of the last rows laid out while following a list of `count`: FOLLOW_ROWS to one step more. */
export function followedFrom(count: number): number {
  return Math.floor(Math.max(0, count - FOLLOW_ROWS) / FOLLOW_STEP) * FOLLOW_STEP;
}

// Unmeasured rows are estimated at the height of a one-line row as measured, not a guess: a new row
// whose estimate is off changes the layout when it is measured, which costs another layout and render
// for every row a fold adds. A row is measured only by the resize observer, after the frame's layout:
// reading its height when it is attached would lay the page out once more in the middle of the commit.
function useOneLineHeight() {
  const height = useRef<number | null>(null);
  const estimateSize = useCallback(() => height.current ?? ESTIMATED_ROW_HEIGHT, []);
  const measure = useCallback(
    (element: Element, entry: ResizeObserverEntry | undefined, instance: Virtualizer<HTMLDivElement, Element>) => {
      if (entry === undefined) {
        const key = instance.options.getItemKey(instance.indexFromElement(element));
        return instance.itemSizeCache.get(key) ?? estimateSize();
      }
      const size = measureElement(element, entry, instance);
      if (size > 0 && (height.current === null || size < height.current)) height.current = size;
      return size;
    },
    [estimateSize],
  );
  return { estimateSize, measure };
}
const SIZE_CACHE_PRUNE_AT = 4096;

// Measured row heights are kept by line number. They belong to one line
// list: another list (another session, a cleared buffer, another filter)
// starts afresh, and heights of lines that left the front are dropped, so the
// cache stays bounded however long a session runs.
function useRowSizeCache(sizes: Map<Key, number>, lines: readonly SessionLine[]) {
  const owner = useRef(lines);
  if (owner.current !== lines) {
    owner.current = lines;
    sizes.clear();
  } else if (sizes.size > SIZE_CACHE_PRUNE_AT && lines.length > 0) {
    const first = lines[0].lineIndex;
    for (const key of sizes.keys()) if (typeof key === "number" && key < first) sizes.delete(key);
  }
}

/**
 * The rows that fill the view from the bottom up, plus the overscan above them: what a view pinned to
 * the bottom shows once it is scrolled there, so a fold draws its new rows in the same render instead
 * of waiting for the scroll it causes.
 */
export function bottomRows(range: Range, items: readonly { size: number }[], viewHeight: number): number[] {
  const rows: number[] = [];
  let filled = 0;
  let i = range.count - 1;
  for (; i >= 0 && filled < viewHeight; i--) {
    rows.push(i);
    filled += items[i]?.size ?? 0;
  }
  for (let extra = 0; i >= 0 && extra < range.overscan; i--, extra++) rows.push(i);
  return rows.reverse();
}

type OffsetSink = (offset: number, isScrolling: boolean) => void;

// While the view follows the newest lines, the rows it draws are the bottom ones whatever the scroll
// position, so the echo of its own scroll to the bottom is held back from the virtualizer: passing it on
// costs a synchronous render (and a layout) in the frame after every fold for nothing. The position held
// back is passed on as soon as the view stops following, before the rows depend on it again.
function useHeldFollowEcho(isOwnFollowScroll: (offset: number) => boolean) {
  const sink = useRef<OffsetSink | null>(null);
  const held = useRef<number | null>(null);
  const isEcho = useRef(isOwnFollowScroll);
  isEcho.current = isOwnFollowScroll;
  const observe = useCallback((instance: Virtualizer<HTMLDivElement, Element>, cb: OffsetSink) => {
    sink.current = cb;
    return observeElementOffset(instance, (offset, isScrolling) => {
      if (isScrolling && isEcho.current(offset)) {
        held.current = offset;
        return;
      }
      held.current = null;
      cb(offset, isScrolling);
    });
  }, []);
  const release = useCallback(() => {
    const offset = held.current;
    held.current = null;
    if (offset !== null) sink.current?.(offset, false);
  }, []);
  return { observe, release };
}

/**
 * Calls `pin` after layout whenever the scrolling view or the rows' box (given by the returned callback
 * ref) changes size. Without a resize observer (no layout at all) it never calls.
 */
function usePinToBottom(view: RefObject<HTMLDivElement | null>, pin: () => void) {
  const latestPin = useRef(pin);
  latestPin.current = pin;
  const observer = useRef<ResizeObserver | null>(null);
  const observed = useRef<Element | null>(null);
  useEffect(() => {
    if (typeof ResizeObserver === "undefined" || !view.current) return;
    const watcher = new ResizeObserver(() => latestPin.current());
    watcher.observe(view.current);
    if (observed.current) watcher.observe(observed.current);
    observer.current = watcher;
    return () => {
      watcher.disconnect();
      observer.current = null;
    };
  }, [view]);
  return useCallback((box: HTMLDivElement | null) => {
    if (observed.current) observer.current?.unobserve(observed.current);
    observed.current = box;
    if (box) observer.current?.observe(box);
  }, []);
}

export function snapToPixel(offset: number, ratio = window.devicePixelRatio || 1): number {
  return Math.round(offset * ratio) / ratio;
}

// Rule tints per line object, for one matcher list; rebuilt with the rules.
function useRuleLookup(rules: readonly HighlightRule[]) {
  return useMemo(() => {
    const matchers = compileRuleMatchers(rules);
    const cache = new WeakMap<SessionLine, RuleMatcher | null>();
    return (line: SessionLine): RuleMatcher | null => {
      if (matchers.length === 0) return null;
      let found = cache.get(line);
      if (found === undefined) {
        found = firstMatchingRule(matchers, strippedText(line));
        cache.set(line, found);
      }
      return found;
    };
  }, [rules]);
}

/** Where a console shown again at `place` puts its view: that line, or the first one shown after it. */
export function startPlacement(
  lines: readonly SessionLine[],
  shownFrom: number,
  place: { line: number; offset: number } | undefined,
): { lineIndex: number; delta: number } | null {
  if (!place) return null;
  const at = Math.max(shownFrom, firstLineAtOrAfter(lines, place.line));
  const line = lines[at];
  if (!line) return null;
  return { lineIndex: line.lineIndex, delta: line.lineIndex === place.line ? place.offset : 0 };
}

export function ConsoleView(props: ConsoleViewProps) {
  const { lines, ref } = props;
  const shown = useShownPlace(props.autoScroll, props.onAutoScrollChange, linePlace);
  const { following: autoScroll, onAutoScrollChange } = shown;
  const scrollRef = useRef<HTMLDivElement>(null);
  const shownFrom = firstLineAtOrAfter(lines, props.screenStartIndex);
  const firstRow = Math.max(shownFrom, autoScroll ? followedFrom(lines.length) : 0);
  const rowCount = lines.length - firstRow;

  const filterText = props.highlight?.text ?? "";
  const filterIsRegex = props.highlight?.isRegex ?? false;
  const marker = useMemo(
    () => (filterText === "" ? null : compileUserPattern(filterText, filterIsRegex)),
    [filterText, filterIsRegex],
  );
  const ruleFor = useRuleLookup(props.highlightRules);
  const rowHeight = useOneLineHeight();
  const pinnedTop = useRef<number | null>(null);
  // The first visible line and where it was laid out when last read; and a line to show that was not
  // laid out yet, with its offset from the view's top.
  const anchor = useRef<{ lineIndex: number; start: number } | null>(null);
  // Shown again while paused, the view goes back to where it was left.
  const [startAt] = useState(() => startPlacement(lines, shownFrom, shown.start));
  const placement = useRef(startAt);
  const readAnchorNow = useRef(() => {});
  const placeNow = useRef<() => ViewPlace | undefined>(() => undefined);
  const markOwn = useRef<(top: number) => void>(() => {});
  const pinToEnd = useCallback(() => {
    const el = scrollRef.current;
    if (!el) return;
    el.scrollTop = el.scrollHeight;
    pinnedTop.current = el.scrollTop;
    markOwn.current(pinnedTop.current);
  }, []);
  const releaseHeldEcho = useRef(() => {});
  // Following the newest lines; away from the bottom the anchor is read on every user scroll.
  const { markOwnScroll, isOwnScroll, isDragging, holding } = useFollowBottom({
    scrollRef,
    autoScroll,
    onAutoScrollChange,
    scrollToLast: pinToEnd,
    atBottom: reachesBottom,
    onUserScroll: () => {
      placement.current = null;
      readAnchorNow.current();
    },
    onLeave: () => releaseHeldEcho.current(),
    placeNow: () => placeNow.current(),
  });
  markOwn.current = markOwnScroll;
  const followEcho = useHeldFollowEcho(
    (offset) => autoScroll && !isDragging() && isOwnScroll(offset) && offset === pinnedTop.current,
  );
  const releaseFollowEcho = followEcho.release;
  releaseHeldEcho.current = releaseFollowEcho;
  // Rows left out while following take their estimated room, so every row keeps its place (and the
  // scroll bar its length) when the whole list is laid out again.
  const skippedHeight = (firstRow - shownFrom) * rowHeight.estimateSize();

  // The virtualizer lays out every row again whenever this function changes,
  // so it changes only with the content (once per fold), not on every render.
  const version = props.version;
  const getItemKey = useCallback(
    (i: number) => lines[firstRow + i]?.lineIndex ?? -1 - i,
    [lines, firstRow, version],
  );
  // Following, the rows drawn are the bottom ones whatever the scroll position read last; otherwise
  // those around the scroll position.
  const measured = useRef<Virtualizer<HTMLDivElement, Element> | null>(null);
  const paddingBottom = props.paddingBottom ?? 0;
  const rangeExtractor = useCallback(
    (range: Range) => {
      const instance = measured.current;
      // The bottom padding holds no rows.
      const height = (instance?.scrollRect?.height ?? 0) - paddingBottom;
      if (!autoScroll || isDragging() || !instance || height <= 0) return defaultRangeExtractor(range);
      return bottomRows(range, instance.measurementsCache, height);
    },
    [autoScroll, paddingBottom, isDragging],
  );
  const virtualizer = useVirtualizer({
    count: rowCount,
    rangeExtractor,
    getScrollElement: () => scrollRef.current,
    observeElementOffset: followEcho.observe,
    // The list's own moves (keeping rows in place as they are measured) are not the user's. The list
    // places itself otherwise: a move of the virtualizer's own that is no adjustment is a late retry of
    // one the list's end cut short, which would put back a place the user has left since. While the
    // user holds the scroll bar, the list stands where the thumb is.
    scrollToFn: (offset, options, instance) => {
      if (options.adjustments === undefined || isDragging()) return;
      markOwnScroll(offset + options.adjustments);
      elementScroll(offset, options, instance);
    },
    estimateSize: rowHeight.estimateSize,
    measureElement: rowHeight.measure,
    overscan: OVERSCAN_ROWS,
    getItemKey,
    paddingStart: skippedHeight,
    paddingEnd: paddingBottom,
  });
  measured.current = virtualizer;
  useRowSizeCache(virtualizer.itemSizeCache, lines);

  const scrollToBottom = pinToEnd;

  const totalSize = useHeldHeight(virtualizer.getTotalSize(), holding);
  // Following, the view is pinned to the bottom once the frame is laid out, when the rows' box or the
  // view changes size: pinning it as the rows are committed would lay the page out a second time.
  const following = useRef(autoScroll);
  following.current = autoScroll;
  const rowsBox = usePinToBottom(scrollRef, () => {
    if (following.current && !isDragging()) scrollToBottom();
  });

  // Away from the bottom the view keeps its first visible line in place, also while the oldest lines
  // leave the front of a full buffer or the rows above it are measured: the view moves by as much as
  // that line moved in the layout, and no more, so a scroll the user made meanwhile stays.
  const readAnchor = useCallback(() => {
    const el = scrollRef.current;
    const item = el ? virtualizer.getVirtualItemForOffset(el.scrollTop) : undefined;
    // A top in the room of the rows left out while following has no line to keep in place.
    const holdsTop = el && item && item.start <= el.scrollTop + 1 && item.end > el.scrollTop;
    anchor.current = holdsTop && typeof item.key === "number" ? { lineIndex: item.key, start: item.start } : null;
  }, [virtualizer]);
  readAnchorNow.current = readAnchor;
  placeNow.current = () => {
    const el = scrollRef.current;
    const item = el ? virtualizer.getVirtualItemForOffset(el.scrollTop) : undefined;
    return el && item && typeof item.key === "number" ? { line: item.key, offset: el.scrollTop - item.start } : undefined;
  };
  const laidOut = (lineIndex: number) => {
    const at = findLinePosition(lines, lineIndex) - firstRow;
    return at >= 0 ? virtualizer.measurementsCache[at] : undefined;
  };
  useLayoutEffect(() => {
    const el = scrollRef.current;
    if (!el) return;
    // Following, the anchor is read when the user leaves the bottom (scroll, wheel, keys), not on every
    // render: reading the scroll position here would lay out the page once more per fold. One read
    // before the last time the view followed belongs to another layout.
    if (autoScroll && !isDragging()) {
      anchor.current = null;
      placement.current = null;
      return;
    }
    releaseFollowEcho();
    if (autoScroll) return;
    const place = placement.current;
    const placed = place && laidOut(place.lineIndex);
    const saved = anchor.current;
    const held = !isDragging() && saved ? laidOut(saved.lineIndex) : undefined;
    let target: number | null = null;
    if (place && placed) {
      // The line to show is held where it was put until the user scrolls: the rows around it are
      // measured only once drawn there, and move it.
      if (Math.abs(el.scrollTop - (placed.start + place.delta)) >= 1) target = placed.start + place.delta;
    } else if (saved && held && Math.abs(held.start - saved.start) >= 1) {
      target = el.scrollTop + held.start - saved.start;
    }
    if (target !== null) {
      markOwnScroll(target);
      el.scrollTop = target;
    }
    readAnchor();
  });

  useImperativeHandle(
    ref,
    () => ({
      scrollToBottom,
      scrollToLine: (lineIndex: number) => {
        const el = scrollRef.current;
        const item = laidOut(lineIndex);
        if (el && !item && autoScroll && findLinePosition(lines, lineIndex) >= 0) {
          // Before the followed rows: the whole list is laid out on the next render, then placed there.
          placement.current = { lineIndex, delta: -Math.max(0, (el.clientHeight - ESTIMATED_ROW_HEIGHT) / 2) };
          onAutoScrollChange(false);
          return;
        }
        if (!el || !item) return;
        const target = item.start - Math.max(0, (el.clientHeight - item.size) / 2);
        markOwnScroll(target);
        el.scrollTop = target;
        if (!reachesBottom(el)) {
          // Read in this layout, so the place holds when the whole list is laid out.
          readAnchor();
          onAutoScrollChange(false);
        }
      },
    }),
    [scrollToBottom, lines, firstRow, virtualizer, onAutoScrollChange, markOwnScroll, autoScroll, readAnchor],
  );

  const commentsEnabled = props.commentsByLine !== undefined;
  return (
    <div className="vx-console-frame">
      {props.status === "waiting" && <div className="vx-console-banner">Device disconnected — waiting to reconnect…</div>}
      <div className="vx-console" ref={scrollRef} data-testid="console" tabIndex={-1}>
      {rowCount === 0 ? (
        <div className="vx-console-empty">{props.highlight ? "No lines match filter" : "Waiting for data…"}</div>
      ) : (
        <div className="vx-console-rows" ref={rowsBox} style={{ height: totalSize }}>
          {/* The rows hang from a box of no height: the list's growing height is not theirs to lay out again. */}
          <div className="vx-console-slots">
            {virtualizer.getVirtualItems().map((item) => {
              const line = lines[firstRow + item.index];
              if (!line) return null;
              return (
                <ConsoleRow
                  key={item.key}
                  index={item.index}
                  top={snapToPixel(item.start)}
                  measureRef={virtualizer.measureElement}
                  line={line}
                  showTimestamps={props.showTimestamps}
                  showAnsi={props.showAnsi}
                  marker={marker}
                  rule={ruleFor(line)}
                  selected={props.highlightedLineIndex === line.lineIndex}
                  comment={props.commentsByLine?.get(line.lineIndex)}
                  commentsEnabled={commentsEnabled}
                  onClick={props.onLineClick}
                  onContextMenu={props.onLineContextMenu}
                />
              );
            })}
          </div>
        </div>
      )}
      </div>
    </div>
  );
}
