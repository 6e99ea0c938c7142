// Texts of the session pane's stats bar and the console's time column; the shared counts are in
// common/format.

const MS_PER_DAY = 86_400_000;

const two = (n: number) => String(n).padStart(2, "0");

/** UTC time of day as hh:mm:ss.sss; computed arithmetically, so any number gives a text. */
export function formatUtcTime(ts: number): string {
  const ms = ((Math.floor(ts) % MS_PER_DAY) + MS_PER_DAY) % MS_PER_DAY;
  const hours = Math.floor(ms / 3_600_000);
  const minutes = Math.floor(ms / 60_000) % 60;
  const seconds = Math.floor(ms / 1000) % 60;
  return `${two(hours)}:${two(minutes)}:${two(seconds)}.${String(ms % 1000).padStart(3, "0")}`;
}


/** Sent bytes: B, then KB with one decimal (no MB step). */
export function formatTxBytes(count: number): string {
  if (count < 1024) return `${count} B`;
  return `${(count / 1024).toFixed(1)} KB`;
}

/** Time connected, whole units rounded down: "59s", "1m 5s", "1h 0m". */
export function formatConnectedFor(ms: number): string {
  const totalSeconds = Math.max(0, Math.floor(ms / 1000));
  if (totalSeconds < 60) return `${totalSeconds}s`;
  const totalMinutes = Math.floor(totalSeconds / 60);
  if (totalMinutes < 60) return `${totalMinutes}m ${totalSeconds % 60}s`;
  return `${Math.floor(totalMinutes / 60)}h ${totalMinutes % 60}m`;
}
