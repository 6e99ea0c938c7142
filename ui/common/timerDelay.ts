// What a browser timer can wait.

/** Browser timers take a 32-bit signed delay; a longer one would fire at once, over and over. */
export const MAX_TIMER_DELAY_MS = 2 ** 31 - 1;

/** `ms` as a timer can wait it: below 0 waits 0, past the longest delay waits that delay. */
export function timerDelay(ms: number): number {
  return Math.min(Math.max(ms, 0), MAX_TIMER_DELAY_MS);
}
