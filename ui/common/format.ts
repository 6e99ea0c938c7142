// Texts for counts and line settings, shared by the status bar, the connection panel and the pane.

/** Bytes: B, then KB with one decimal, then MB with two. */
export function format_byte_count(n: number): string {
  if (n < 1024) return `${n} B`;
  if (n < 1_048_576) return `${(n / 1024).toFixed(1)} KB`;
  return `${(n / 1_048_576).toFixed(2)} MB`;
}

/** Data bits, parity initial and stop bits, e.g. 8N1. */
export function frame_text(dataBits?: number, parity?: string, stopBits?: number): string {
  const p = (parity || "none").charAt(0).toUpperCase();
  return `${dataBits ?? 8}${p}${stopBits ?? 1}`;
}

/** "115200 8N1"; empty for a baud rate of 0 (a reopened recording). */
export function formatLineSettings(settings: { baudRate: number; dataBits?: number; parity?: string; stopBits?: number }): string {
  if (!(settings.baudRate > 0)) return "";
  return `${settings.baudRate} ${frame_text(settings.dataBits, settings.parity, settings.stopBits)}`;
}

const countFormat = new Intl.NumberFormat();

/** A count in the user's locale digit grouping. */
export function format_line_count(n: number): string {
  return countFormat.format(n);
}
