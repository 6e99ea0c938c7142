// Removes the ANSI control sequences that devices commonly print, so that the
// filter, highlight rules, variables and macro triggers see the visible text.
// Only CSI sequences with a final letter out of a fixed set, and the two
// keypad-mode sequences ESC > and ESC =, are removed; other escapes stay.

const CSI_SEQUENCE = /\x1b\[[\d;]*[mGKHFABCDJsuhr]/g;
const KEYPAD_MODE = /\x1b[>=]/g;

export function stripAnsi(text: string): string {
  // Most device lines carry no escape at all; skip the two scans for them.
  if (!text.includes("\x1b")) return text;
  return text.replace(CSI_SEQUENCE, "").replace(KEYPAD_MODE, "");
}

const strippedByLine = new WeakMap<object, string>();

/** `stripAnsi` of a line's text, computed once per line object (lines never change after they are made). */
export function strippedText(line: { data: string }): string {
  // Plain lines need no cache entry: the test for ESC is cheaper than a lookup.
  if (!line.data.includes("\x1b")) return line.data;
  let text = strippedByLine.get(line);
  if (text === undefined) {
    text = stripAnsi(line.data);
    strippedByLine.set(line, text);
  }
  return text;
}
