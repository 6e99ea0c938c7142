// Texts of the session pane's stats bar and the console's time column.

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

/** Received bytes: B, then KB with one decimal, then MB with two. */
export function formatRxBytes(count: number): string {
  if (count < 1024) return `${count} B`;
  if (count < 1_048_576) return `${(count / 1024).toFixed(1)} KB`;
  return `${(count / 1_048_576).toFixed(2)} MB`;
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

/** "115200 8N1"; empty for a baud rate of 0 (a reopened recording). */
export function formatLineSettings(settings: { baudRate: number; dataBits?: number; parity?: string; stopBits?: number }): string {
  if (!(settings.baudRate > 0)) return "";
  const parity = (settings.parity ?? "none").charAt(0).toUpperCase();
  return `${settings.baudRate} ${settings.dataBits ?? 8}${parity}${settings.stopBits ?? 1}`;
}

/** A count in the user's locale digit grouping. */
export function formatCount(count: number): string {
  return count.toLocaleString();
}
