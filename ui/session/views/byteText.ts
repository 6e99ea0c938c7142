// The time stamps of the byte views' rows and cards (their hex is formatted by common/hex).

const two = (n: number) => String(n).padStart(2, "0");

/** Local wall-clock time as HH:MM:SS.mmm. */
export function formatClockMs(ms: number): string {
  const d = new Date(ms);
  return `${two(d.getHours())}:${two(d.getMinutes())}:${two(d.getSeconds())}.${String(d.getMilliseconds()).padStart(3, "0")}`;
}
