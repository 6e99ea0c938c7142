// Following the end of a scrolling list: while the pane's autoscroll flag is on the view keeps its
// last item in sight, and a user scroll tells the pane whether the list was left at its bottom. The
// console and the byte views all follow through this hook.

import { useCallback, useContext, useEffect, useLayoutEffect, useRef, useState, type RefObject } from "react";
import { ViewPlaceContext, type ViewPlace } from "./viewPlace";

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
  /** Where the view stands, read as it is left while not following, for the pane to put it back there. */
  placeNow?: () => ViewPlace | undefined;
}

export interface FollowBottom {
  /**
   * Notes a scroll the view makes itself, to `top`: a scroll event that finds the list there is the
   * view's own, however late it comes (a busy page can tell a scroll frames after it was made), until
   * one finds the list elsewhere.
   */
  markOwnScroll: (top: number) => void;
  /** Whether a list at `top` is where the view itself last scrolled it. */
  isOwnScroll: (top: number) => boolean;
  /** Whether the user holds the scroll bar. */
  isDragging: () => boolean;
  /**
   * Whether the list keeps the height it has (see `useHeldHeight`): while the user holds the scroll
   * bar, and while a paused list has the pointer over its bar. A browser lets go of a thumb when the
   * list under it grows, and it takes a press on the thumb before the page hears of it.
   */
  holding: boolean;
}

/** The height to give a list of `height` while `holding` its scroll bar: the height it had when it was taken. */
export function useHeldHeight(height: number, holding: boolean): number {
  const shown = useRef(height);
  if (!holding) shown.current = height;
  return shown.current;
}

export function useFollowBottom(options: FollowBottomOptions): FollowBottom {
  const { scrollRef, autoScroll, itemCount } = options;
  const ownTop = useRef<number | null>(null);
  const dragging = useRef(false);
  const [holding, setHolding] = useState(false);
  const [overBar, setOverBar] = useState(false);
  const latest = useRef(options);
  latest.current = options;

  const markOwnScroll = useCallback((top: number) => {
    ownTop.current = top;
  }, []);
  const isOwnScroll = useCallback((top: number) => ownTop.current !== null && Math.abs(top - ownTop.current) < 1, []);

  // The pane learns whether rows newer than those in sight lie below them (it offers "Go Live" then),
  // and where the view was when it leaves. A followed view has nothing below it to read.
  const slot = useContext(ViewPlaceContext);
  const toldNewer = useRef<boolean | null>(null);
  const tellNewer = useCallback(() => {
    const el = scrollRef.current;
    if (!slot || !el) return;
    const newer = !latest.current.autoScroll && el.scrollHeight - el.scrollTop - el.clientHeight > 1;
    if (newer === toldNewer.current) return;
    toldNewer.current = newer;
    slot.onNewerBelow(newer);
  }, [slot, scrollRef]);
  useLayoutEffect(tellNewer);
  useLayoutEffect(() => {
    if (!slot) return;
    return () => {
      const { autoScroll: following, placeNow } = latest.current;
      slot.keep(following ? undefined : placeNow?.());
      slot.onNewerBelow(false);
    };
  }, [slot]);

  const follow = options.followOn ?? [];
  useLayoutEffect(() => {
    if (!autoScroll || itemCount === 0 || dragging.current) return;
    latest.current.scrollToLast();
  }, [itemCount, autoScroll, ...follow]);

  useEffect(() => {
    const el = scrollRef.current;
    if (!el) return;
    let lastTop = el.scrollTop;
    const onScroll = () => {
      tellNewer();
      const top = el.scrollTop;
      const movingUp = top < lastTop;
      lastTop = top;
      if (dragging.current) return;
      if (isOwnScroll(top)) return;
      // The first scroll that finds the list elsewhere ends the view's claim: when the user comes back
      // to that place it is theirs.
      ownTop.current = null;
      const { autoScroll: following, atBottom = isAtBottom, onAutoScrollChange, onUserScroll } = latest.current;
      if (following) {
        // A followed view stops following only when it is moved up, and not when the browser moved it:
        // one still at the very bottom was pulled there as the rows measured shorter than estimated and
        // the list's height shrank. (Gestures that leave the bottom are taken before they scroll.)
        const atVeryBottom = top + el.clientHeight >= el.scrollHeight - 1;
        if (!movingUp || atVeryBottom) return;
        onUserScroll?.(el);
        onAutoScrollChange(false);
        return;
      }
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
      // The view's place is read where the key takes it: Home is the top whatever the rows measure.
      const leaving = target < el.scrollTop;
      if (leaving) latest.current.onLeave?.();
      el.scrollTop = target;
      if (leaving) {
        latest.current.onUserScroll?.(el);
        latest.current.onAutoScrollChange(false);
      }
      // End asks for the bottom, which may have moved on by the time the scroll is told.
      if (event.key === "End") latest.current.onAutoScrollChange(true);
    };
    // Taking the scroll bar leaves the bottom at once (the list then stays as it is, rows and height,
    // until it is let go); letting it go tells the pane where the user left the list.
    let releaseDrag: (() => void) | null = null;
    const onPointerDown = (event: PointerEvent) => {
      if (event.target !== el || event.offsetX < el.clientWidth || dragging.current) return;
      ownTop.current = null;
      if (latest.current.autoScroll) leaveBottom();
      else latest.current.onUserScroll?.(el);
      dragging.current = true;
      setHolding(true);
      const release = () => {
        dragging.current = false;
        setHolding(false);
        window.removeEventListener("pointerup", release);
        window.removeEventListener("pointercancel", release);
        releaseDrag = null;
        lastTop = el.scrollTop;
        const { atBottom = isAtBottom, onAutoScrollChange, onUserScroll } = latest.current;
        onUserScroll?.(el);
        onAutoScrollChange(atBottom(el));
      };
      releaseDrag = release;
      window.addEventListener("pointerup", release);
      window.addEventListener("pointercancel", release);
    };
    const onPointerMove = (event: PointerEvent) => {
      setOverBar(event.target === el && event.offsetX >= el.clientWidth);
    };
    const onPointerLeave = () => setOverBar(false);
    el.addEventListener("scroll", onScroll, { passive: true });
    el.addEventListener("wheel", onWheel, { passive: true });
    el.addEventListener("keydown", onKey);
    el.addEventListener("pointerdown", onPointerDown);
    el.addEventListener("pointermove", onPointerMove, { passive: true });
    el.addEventListener("pointerleave", onPointerLeave);
    return () => {
      el.removeEventListener("pointermove", onPointerMove);
      el.removeEventListener("pointerleave", onPointerLeave);
      el.removeEventListener("scroll", onScroll);
      el.removeEventListener("wheel", onWheel);
      el.removeEventListener("keydown", onKey);
      el.removeEventListener("pointerdown", onPointerDown);
      if (releaseDrag) {
        window.removeEventListener("pointerup", releaseDrag);
        window.removeEventListener("pointercancel", releaseDrag);
      }
    };
  }, [scrollRef, tellNewer, isOwnScroll]);

  return {
    markOwnScroll,
    isOwnScroll,
    isDragging: useCallback(() => dragging.current, []),
    // A followed list is not held by the pointer alone: its newest rows stay in sight.
    holding: holding || (overBar && !autoScroll),
  };
}
