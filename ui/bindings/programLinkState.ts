// The link to the program as the page knows it (`linkState`, `onLinkChange`), and the gaps in its
// events (`onEventGap`). Only the bridge changes them (`bridge.ts`): a page there outlives the program
// that served it. In the desktop window the link is always "up".

export type LinkState = "up" | "lost" | "refused";

let link: LinkState = "up";
const linkListeners = new Set<(state: LinkState) => void>();
const gapListeners = new Set<() => void>();

/** Whether the program that served this page answers it. */
export function linkState(): LinkState {
  return link;
}

/** Calls `listener` with each change of the link; returns the function that stops it. */
export function onLinkChange(listener: (state: LinkState) => void): () => void {
  linkListeners.add(listener);
  return () => linkListeners.delete(listener);
}

/** Calls `listener` each time the event socket opens again after it closed: events were missed meanwhile. */
export function onEventGap(listener: () => void): () => void {
  gapListeners.add(listener);
  return () => gapListeners.delete(listener);
}

export function setLink(state: LinkState): void {
  if (state === link) return;
  link = state;
  for (const listener of [...linkListeners]) listener(state);
}

/** Tells every gap listener that events were missed. */
export function reportEventGap(): void {
  for (const listener of [...gapListeners]) listener();
}
