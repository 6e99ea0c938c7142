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
