// Following the end of a scrolling list: while the pane's autoscroll flag is on the view keeps its
// last item in sight, and a user scroll tells the pane whether the list was left at its bottom. The
// console and the byte views all follow through this hook.

import { useCallback, useEffect, useLayoutEffect, useRef, type RefObject } from "react";

type ScrollBox = Pick<HTMLElement, "scrollTop" | "clientHeight" | "scrollHeight">;

const BOTTOM_SLACK_PX = 50;

/** The byte views' bottom: less than 50 px left below the visible part. */
export function isAtBottom(el: ScrollBox): boolean {
  return el.scrollHeight - (el.scrollTop + el.clientHeight) < BOTTOM_SLACK_PX;
}

/** The console's bottom: at most 50 px left below the visible part. */
export function reachesBottom(el: ScrollBox): boolean {
  return el.scrollTop + el.clientHeight >= el.scrollHeight - BOTTOM_SLACK_PX;
}

/**
 * How the user leaves the bottom. `Position`: a scroll tells the pane whether the list is at its
 * bottom. `UpwardGesture`: while data streams in, every fold pins the view to the bottom again, which
 * would cut short a wheel or keyboard scroll before it is 50 px away; a gesture upwards (wheel, keys,
 * a scroll still moving up) therefore leaves at once, and while the scroll bar is held the view is
 * not pinned.
 */
export enum Leaving {
  Position,
  UpwardGesture,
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
  leaving?: Leaving;
  /** Whether a scroll left the list at its bottom; `isAtBottom` unless given. */
  atBottom?: (el: HTMLElement) => boolean;
  /** Told of every user scroll or gesture away from the bottom, before the pane is told. */
  onUserScroll?: (el: HTMLElement) => void;
  /** Told when a gesture leaves the bottom, before `onUserScroll`. */
  onLeave?: () => void;
}

export interface FollowBottom {
  /** Scroll events caused by the view itself until the next frame are not the user's. */
  markOwnScroll: () => void;
  /** Whether the last scroll was marked as the view's own. */
  isOwnScroll: () => boolean;
  /** Whether the user holds the scroll bar (only with `Leaving.UpwardGesture`). */
  isDragging: () => boolean;
}

export function useFollowBottom(options: FollowBottomOptions): FollowBottom {
  const { scrollRef, autoScroll, itemCount } = options;
  const ownScroll = useRef(false);
  const dragging = useRef(false);
  const latest = useRef(options);
  latest.current = options;

  const markOwnScroll = useCallback(() => {
    ownScroll.current = true;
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
    const gestures = (latest.current.leaving ?? Leaving.Position) === Leaving.UpwardGesture;
    let lastTop = el.scrollTop;
    const onScroll = () => {
      const movingUp = el.scrollTop < lastTop;
      lastTop = el.scrollTop;
      if (ownScroll.current || dragging.current) return;
      const { atBottom = isAtBottom, onAutoScrollChange, onUserScroll } = latest.current;
      if (!gestures) {
        onAutoScrollChange(atBottom(el));
        onUserScroll?.(el);
        return;
      }
      // A followed view that is still at the very bottom was not scrolled away: the browser moved it
      // there itself when the rows measured shorter than estimated and the list's height shrank.
      if (latest.current.autoScroll && el.scrollTop + el.clientHeight >= el.scrollHeight - 1) return;
      onUserScroll?.(el);
      onAutoScrollChange(!movingUp && atBottom(el));
    };
    el.addEventListener("scroll", onScroll, { passive: true });
    if (!gestures) return () => el.removeEventListener("scroll", onScroll);

    const leaveBottom = () => {
      latest.current.onLeave?.();
      latest.current.onUserScroll?.(el);
      latest.current.onAutoScrollChange(false);
    };
    const onWheel = (event: WheelEvent) => {
      if (event.deltaY < 0) leaveBottom();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "PageUp" || event.key === "ArrowUp" || event.key === "Home") leaveBottom();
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
