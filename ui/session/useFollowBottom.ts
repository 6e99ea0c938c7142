// Following the end of a scrolling list: while the pane's autoscroll flag is on the view keeps its
// last item in sight, and a user scroll tells the pane whether the list was left at its bottom. The
// console and the byte views all follow through this hook.

import { useCallback, useEffect, useLayoutEffect, useRef, type RefObject } from "react";

type ScrollBox = Pick<HTMLElement, "scrollTop" | "clientHeight" | "scrollHeight">;

const BOTTOM_SLACK_PX = 50;
/** A row step of the arrow keys and the part of the visible height a page step takes, as browsers do. */
const ARROW_STEP_PX = 40;
const PAGE_STEP = 0.875;

/**
 * Where a scrolling key takes a focused list, or null for any other key. The list takes these steps
 * itself, at once: a scroll the browser glides is cut short whenever rows above the view are measured
 * and the list keeps its place, which leaves Home halfway up a long list of byte cards.
 */
export function keyScrollTarget(el: ScrollBox, key: string): number | null {
  const page = el.clientHeight * PAGE_STEP;
  switch (key) {
    case "PageUp":
      return el.scrollTop - page;
    case "PageDown":
      return el.scrollTop + page;
    case "ArrowUp":
      return el.scrollTop - ARROW_STEP_PX;
    case "ArrowDown":
      return el.scrollTop + ARROW_STEP_PX;
    case "Home":
      return 0;
    case "End":
      return el.scrollHeight;
    default:
      return null;
  }
}

/** The byte views' bottom: less than 50 px left below the visible part. */
export function isAtBottom(el: ScrollBox): boolean {
  return el.scrollHeight - (el.scrollTop + el.clientHeight) < BOTTOM_SLACK_PX;
}

/** The console's bottom: at most 50 px left below the visible part. */
export function reachesBottom(el: ScrollBox): boolean {
  return el.scrollTop + el.clientHeight >= el.scrollHeight - BOTTOM_SLACK_PX;
}

export interface FollowBottomOptions {
  scrollRef: RefObject<HTMLElement | null>;
  autoScroll: boolean;
  onAutoScrollChange: (atBottom: boolean) => void;
  /** Brings the last item into sight. */
  scrollToLast: () => void;
  /** When given, a change of it follows the last item, and an empty list is not scrolled. */
  itemCount?: number;
  /** More values whose change follows the last item while autoscroll is on. */
  followOn?: readonly unknown[];
  /** Whether a scroll left the list at its bottom; `isAtBottom` unless given. */
  atBottom?: (el: HTMLElement) => boolean;
  /** Told of every user scroll or gesture away from the bottom, before the pane is told. */
  onUserScroll?: (el: HTMLElement) => void;
  /** Told when a gesture leaves the bottom, before `onUserScroll`. */
  onLeave?: () => void;
}

export interface FollowBottom {
  /**
   * Scroll events caused by the view itself until the next frame are not the user's: those that do not
   * move up, and those that find the list at `top`, the place the view set.
   */
  markOwnScroll: (top?: number) => void;
  /** Whether the last scroll was marked as the view's own. */
  isOwnScroll: () => boolean;
  /** Whether the user holds the scroll bar. */
  isDragging: () => boolean;
}

export function useFollowBottom(options: FollowBottomOptions): FollowBottom {
  const { scrollRef, autoScroll, itemCount } = options;
  const ownScroll = useRef(false);
  const ownTop = useRef<number | null>(null);
  const dragging = useRef(false);
  const latest = useRef(options);
  latest.current = options;

  const markOwnScroll = useCallback((top?: number) => {
    ownScroll.current = true;
    ownTop.current = top ?? null;
    requestAnimationFrame(() => {
      ownScroll.current = false;
    });
  }, []);

  const follow = options.followOn ?? [];
  useLayoutEffect(() => {
    if (!autoScroll || itemCount === 0 || dragging.current) return;
    markOwnScroll();
    latest.current.scrollToLast();
  }, [itemCount, autoScroll, ...follow]);

  useEffect(() => {
    const el = scrollRef.current;
    if (!el) return;
    let lastTop = el.scrollTop;
    const onScroll = () => {
      const movingUp = el.scrollTop < lastTop;
      lastTop = el.scrollTop;
      if (dragging.current) return;
      const { autoScroll: following, atBottom = isAtBottom, onAutoScrollChange, onUserScroll } = latest.current;
      // The view's own scrolls are not the user's: in the frame of one, a scroll down (the view follows
      // down, and its event may come only after the user left the bottom) or one that finds the list
      // where the view put it; a scroll up and away still counts. A followed view still at the very
      // bottom was not scrolled away: the browser moved it there itself when the rows measured shorter
      // than estimated and the list's height shrank.
      const top = ownTop.current;
      const own = ownScroll.current && (!movingUp || (top !== null && Math.abs(el.scrollTop - top) < 1));
      const atVeryBottom = el.scrollTop + el.clientHeight >= el.scrollHeight - 1;
      if (own || (following && atVeryBottom)) return;
      onUserScroll?.(el);
      onAutoScrollChange(!movingUp && atBottom(el));
    };

    // While data streams in, every fold pins the view to the bottom again, which would cut short a wheel
    // or keyboard scroll before it is 50 px away: a gesture upwards leaves at once, and while the scroll
    // bar is held the view is not pinned. End follows again at once.
    const leaveBottom = () => {
      latest.current.onLeave?.();
      latest.current.onUserScroll?.(el);
      latest.current.onAutoScrollChange(false);
    };
    const onWheel = (event: WheelEvent) => {
      if (event.deltaY < 0) leaveBottom();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.ctrlKey || event.altKey || event.metaKey || event.shiftKey) return;
      const target = keyScrollTarget(el, event.key);
      if (target === null) return;
      event.preventDefault();
      if (target < el.scrollTop) leaveBottom();
      el.scrollTop = target;
      // End asks for the bottom, which may have moved on by the time the scroll is told.
      if (event.key === "End") latest.current.onAutoScrollChange(true);
    };
    let releaseDrag: (() => void) | null = null;
    const onPointerDown = (event: PointerEvent) => {
      if (event.target !== el) return;
      latest.current.onLeave?.();
      latest.current.onUserScroll?.(el);
      dragging.current = true;
      const release = () => {
        dragging.current = false;
        window.removeEventListener("pointerup", release);
        releaseDrag = null;
        onScroll();
      };
      releaseDrag = release;
      window.addEventListener("pointerup", release);
    };
    el.addEventListener("scroll", onScroll, { passive: true });
    el.addEventListener("wheel", onWheel, { passive: true });
    el.addEventListener("keydown", onKey);
    el.addEventListener("pointerdown", onPointerDown);
    return () => {
      el.removeEventListener("scroll", onScroll);
      el.removeEventListener("wheel", onWheel);
      el.removeEventListener("keydown", onKey);
      el.removeEventListener("pointerdown", onPointerDown);
      if (releaseDrag) window.removeEventListener("pointerup", releaseDrag);
    };
  }, [scrollRef]);

  return {
    markOwnScroll,
    isOwnScroll: useCallback(() => ownScroll.current, []),
    isDragging: useCallback(() => dragging.current, []),
  };
}
