// Which opening of its port each live tab of this window shows. The native side numbers every opening of
// a port (a reset and a reconnect go on with it, a port closed and opened again is another) and tells
// every window when one is opened and when one ends; a tab shows one opening, and what is said of
// another opening is not that tab's. The steps are pure; the window keeps its notes here.

/** A tab of the window under a port's key, as far as the openings go. */
export interface ShownTab {
  /** Not a reopened recording. */
  live: boolean;
  /** The opening it shows, once the window heard it. */
  opening: number | undefined;
}

/**
 * What a window does when a port is opened: "note" the opening of its tab (or of the tab it is opening
 * itself), "take-in" a tab for it, "replace" a tab of an earlier opening with a fresh one, or "none".
 */
export type OpenedStep = "none" | "note" | "take-in" | "replace";

export function stepOnOpened(
  tab: ShownTab | undefined,
  opening: number,
  openingHere: boolean,
  endedAlready: boolean,
): OpenedStep {
  // Lost before the window heard it opened: nothing is there to show.
  if (endedAlready) return "none";
  if (tab === undefined) return openingHere ? "note" : "take-in";
  if (!tab.live) return "none";
  return tab.opening === undefined || tab.opening === opening ? "note" : "replace";
}

/**
 * What a window does when an opening ends: "remove" its tab (closed by a window), "end" it (lost: the
 * tab stays, and nothing records), or "none" (no tab shows that opening).
 */
export type ClosedStep = "none" | "remove" | "end";

export function stepOnClosed(tab: ShownTab | undefined, opening: number, reason: EndReason): ClosedStep {
  if (tab === undefined || !tab.live) return "none";
  if (tab.opening !== undefined && tab.opening !== opening) return "none";
  return reason === "closed" ? "remove" : "end";
}

export type EndReason = "closed" | "lost";

/**
 * What a window that missed events does with a tab, by the opening the program holds under its key now
 * (undefined: none): "note" it, "remove" the tab (closed meanwhile), "replace" it with a fresh one (closed
 * and opened again meanwhile), or "none". A tab whose opening the window heard lost stays as it is.
 */
export type HeldStep = "none" | "note" | "remove" | "replace";

export function stepOnHeld(tab: ShownTab | undefined, held: number | undefined, lostAlready: boolean): HeldStep {
  if (tab === undefined || !tab.live) return "none";
  if (held === undefined) return lostAlready ? "none" : "remove";
  return tab.opening === undefined || tab.opening === held ? "note" : "replace";
}

const shown = new Map<string, number>();
const ended = new Map<number, EndReason>();
const ownOpenings = new Set<string>();
// Ends heard are kept for the openings heard at about the same time; old ones are of no use.
const ENDS_KEPT = 64;

/** The opening the window's tab of `key` shows, when known. */
export function openingOf(key: string): number | undefined {
  return shown.get(key);
}

export function noteOpening(key: string, opening: number): void {
  shown.set(key, opening);
}

export function forgetOpening(key: string): void {
  shown.delete(key);
}

export function noteEnded(opening: number, reason: EndReason): void {
  ended.set(opening, reason);
  if (ended.size > ENDS_KEPT) ended.delete(ended.keys().next().value as number);
}

/** How the opening ended, when the window heard it end. */
export function endOf(opening: number): EndReason | undefined {
  return ended.get(opening);
}

/** This window opens `key` itself now: its opening is noted, not taken in. */
export function beginOwnOpening(key: string): void {
  ownOpenings.add(key);
}

export function endOwnOpening(key: string): void {
  ownOpenings.delete(key);
}

export function isOpeningHere(key: string): boolean {
  return ownOpenings.has(key);
}

/** Forgets every note (between tests). */
export function resetSessionOpenings(): void {
  shown.clear();
  ended.clear();
  ownOpenings.clear();
}
