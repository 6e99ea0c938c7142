// Following the end of a scrolling list: while the pane's autoscroll flag is on the view keeps its
// last item in sight, and a user scroll tells the pane whether the list was left at its bottom. The
// console and the byte views all follow through this hook.

import { useCallback, useEffect, useLayoutEffect, useRef, type RefObject } from "react";

type ScrollBox = Pick<HTMLElement, "scrollTop" | "clientHeight" | "scrollHeight">;

const BOTTOM_SLACK_PX = 50;
/** Keys that scroll a focused list upwards. */
const UPWARD_KEYS = new Set(["PageUp", "ArrowUp", "Home"]);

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
  /** While following, scroll events caused by the view itself until the next frame are not the user's. */
  markOwnScroll: () => void;
  /** Whether the last scroll was marked as the view's own. */
  isOwnScroll: () => boolean;
  /** Whether the user holds the scroll bar. */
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
    let lastTop = el.scrollTop;
    const onScroll = () => {
      const movingUp = el.scrollTop < lastTop;
      lastTop = el.scrollTop;
      if (dragging.current) return;
      const { autoScroll: following, atBottom = isAtBottom, onAutoScrollChange, onUserScroll } = latest.current;
      // While following, the view's own scrolls are not the user's, and a followed view still at the very
      // bottom was not scrolled away: the browser moved it there itself when the rows measured shorter
      // than estimated and the list's height shrank. Away from the bottom every scroll counts, so a view
      // that keeps its place while data streams in still resumes following once scrolled back down.
      if (following && (ownScroll.current || el.scrollTop + el.clientHeight >= el.scrollHeight - 1)) return;
      onUserScroll?.(el);
      onAutoScrollChange(!movingUp && atBottom(el));
    };

    // While data streams in, every fold pins the view to the bottom again, which would cut short a wheel
    // or keyboard scroll before it is 50 px away: a gesture upwards leaves at once, and while the scroll
    // bar is held the view is not pinned.
    const leaveBottom = () => {
      latest.current.onLeave?.();
      latest.current.onUserScroll?.(el);
      latest.current.onAutoScrollChange(false);
    };
    const onWheel = (event: WheelEvent) => {
      if (event.deltaY < 0) leaveBottom();
    };
    const onKey = (event: KeyboardEvent) => {
      if (UPWARD_KEYS.has(event.key)) leaveBottom();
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
