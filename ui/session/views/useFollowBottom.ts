// Autoscroll of the byte views: follow the last item while the pane's flag is
// on, and tell the pane whether a user scroll left the list at its bottom.

import { useCallback, useLayoutEffect, useRef, type UIEvent } from "react";

const BOTTOM_SLACK_PX = 50;

export function isAtBottom(el: Pick<HTMLElement, "scrollTop" | "clientHeight" | "scrollHeight">): boolean {
  return el.scrollHeight - (el.scrollTop + el.clientHeight) < BOTTOM_SLACK_PX;
}

export interface FollowBottomOptions {
  itemCount: number;
  autoScroll: boolean;
  onAutoScrollChange: (atBottom: boolean) => void;
  scrollToLast: () => void;
  /** More values whose change scrolls to the last item while autoscroll is on. */
  followOn?: readonly unknown[];
  /** Told of every user scroll, after the pane was told. */
  onUserScroll?: (el: HTMLElement) => void;
}

export function useFollowBottom(options: FollowBottomOptions): {
  markOwnScroll: () => void;
  /** For the scrolling element's onScroll. */
  onScroll: (event: UIEvent<HTMLElement>) => void;
} {
  const { itemCount, autoScroll, onAutoScrollChange, scrollToLast, onUserScroll } = options;
  const ownScroll = useRef(false);

  // Scroll events caused by the view itself are ignored until the next frame.
  const markOwnScroll = useCallback(() => {
    ownScroll.current = true;
    requestAnimationFrame(() => {
      ownScroll.current = false;
    });
  }, []);

  const follow = options.followOn ?? [];
  useLayoutEffect(() => {
    if (!autoScroll || itemCount === 0) return;
    markOwnScroll();
    scrollToLast();
  }, [itemCount, autoScroll, ...follow]);

  const onScroll = useCallback(
    (event: UIEvent<HTMLElement>) => {
      if (ownScroll.current) return;
      const el = event.currentTarget;
      onAutoScrollChange(isAtBottom(el));
      onUserScroll?.(el);
    },
    [onAutoScrollChange, onUserScroll],
  );

  return { markOwnScroll, onScroll };
}
