// What a recording on disk holds, read as the user would check it.
import { existsSync, readFileSync } from "node:fs";

/** Every received text of the log file `file`, in order and joined; "" while it does not exist. */
export function receivedText(file: string): string {
  if (!existsSync(file)) return "";
  return readFileSync(file, "utf8")
    .split("\n")
    .filter((line) => line.trim() !== "")
    .map((line) => JSON.parse(line) as { data: string; dir: string })
    .filter((entry) => entry.dir === "rx")
    .map((entry) => entry.data)
    .join("");
}

/** The lines of the log file `file` as the recording numbers them: each sent record one line, received text split at line ends. */
export function recordedLines(file: string): string[] {
  const lines: string[] = [];
  let received = "";
  for (const text of readFileSync(file, "utf8").split("\n")) {
    if (text === "") continue;
    const record = JSON.parse(text) as { data: string; dir: string };
    if (record.dir === "tx") {
      lines.push(record.data.replace(/\r?\n$|\r$/, ""));
      continue;
    }
    const parts = (received + record.data).split(/\r?\n/);
    received = parts.pop() ?? "";
    lines.push(...parts);
  }
  return lines;
}
