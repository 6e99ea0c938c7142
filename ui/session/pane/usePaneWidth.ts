import { useEffect, useState, type RefObject } from "react";

export const NARROW_PANE_WIDTH = 380;

/** Whether the element is narrower than 380 px, followed as it resizes. */
export function useNarrowPane(ref: RefObject<HTMLElement | null>): boolean {
  const [narrow, setNarrow] = useState(false);
  useEffect(() => {
    const el = ref.current;
    if (!el) return;
    const update = () => setNarrow(el.getBoundingClientRect().width < NARROW_PANE_WIDTH);
    update();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(update);
    observer.observe(el);
    return () => observer.disconnect();
  }, [ref]);
  return narrow;
}
