// Texts for counts, times and line settings: the status bar, the connection panel, the stats bar and
// the console's time column.

/** Bytes: B, then KB with one decimal, then MB with two. */
export function format_byte_count(n: number): string {
  if (n < 1024) return `${n} B`;
  if (n < 1_048_576) return `${(n / 1024).toFixed(1)} KB`;
  return `${(n / 1_048_576).toFixed(2)} MB`;
}

/** Data bits, parity initial and stop bits, e.g. 8N1. */
export function frameText(dataBits?: number, parity?: string, stopBits?: number): string {
  const p = (parity || "none").charAt(0).toUpperCase();
  return `${dataBits ?? 8}${p}${stopBits ?? 1}`;
}

/** "115200 8N1"; empty for a baud rate of 0 (a reopened recording). */
export function formatLineSettings(settings: { baudRate: number; dataBits?: number; parity?: string; stopBits?: number }): string {
  if (!(settings.baudRate > 0)) return "";
  return `${settings.baudRate} ${frameText(settings.dataBits, settings.parity, settings.stopBits)}`;
}

const countFormat = new Intl.NumberFormat();

/** A count in the user's locale digit grouping. */
export function formatLineCount(n: number): string {
  return countFormat.format(n);
}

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

/**
 * Milliseconds from `ms` connected until `formatConnectedFor` reads otherwise: to the next whole second
 * under an hour, to the next whole minute from then on.
 */
export function msUntilConnectedForChanges(ms: number): number {
  if (ms < 0) return 1000 - ms;
  const unit = ms < 3_600_000 ? 1000 : 60_000;
  return unit - (ms % unit);
}
