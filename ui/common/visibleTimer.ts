// A timer for what only a visible page needs to redraw: it stops while the document is hidden (a
// minimised or covered window, a background tab) and catches up at once when the document shows again.

/**
 * Calls `tick` after `delayMs()` milliseconds, again and again, while the document is visible; once
 * it shows again after being hidden, `tick` runs at once. Gives the function that stops it.
 */
export function runWhileVisible(delayMs: () => number, tick: () => void, target: Document = document): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const schedule = () => {
    timer = setTimeout(() => {
      tick();
      schedule();
    }, delayMs());
  };
  const onVisibility = () => {
    clearTimeout(timer);
    timer = undefined;
    if (target.hidden) return;
    tick();
    schedule();
  };
  target.addEventListener("visibilitychange", onVisibility);
  if (!target.hidden) schedule();
  return () => {
    target.removeEventListener("visibilitychange", onVisibility);
    clearTimeout(timer);
  };
}
