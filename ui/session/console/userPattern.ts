// Patterns typed by the user: a regular expression when its flag is set,
// literal text otherwise; always case-insensitive.
//
// Matchers never carry the global flag: `test` on a global expression moves
// `lastIndex` and would skip matches on the next line.

const SPECIAL_CHARACTERS = /[.*+?^${}()|[\]\\]/g;

/** The text with every regular-expression special character escaped. */
export function escapeRegex(text: string): string {
  return text.replace(SPECIAL_CHARACTERS, "\\$&");
}

/** The case-insensitive matcher for a user pattern, or null when it does not compile. */
export function compileUserPattern(text: string, isRegex: boolean): RegExp | null {
  try {
    return new RegExp(isRegex ? text : escapeRegex(text), "i");
  } catch {
    return null;
  }
}

export interface TextPiece {
  text: string;
  marked: boolean;
}

/**
 * Cuts `text` into unmarked and marked pieces: every non-overlapping match
 * of `matcher`, left to right. Empty matches mark nothing, and the scan steps
 * past them so that a pattern such as `x*` cannot loop forever.
 */
export function markMatches(text: string, matcher: RegExp | null): TextPiece[] {
  if (matcher === null || text === "") return [{ text, marked: false }];
  // A private global copy: anchors and lookbehinds then see the whole text.
  const scanner = new RegExp(matcher.source, matcher.flags.includes("g") ? matcher.flags : matcher.flags + "g");
  const pieces: TextPiece[] = [];
  let plainFrom = 0;
  while (scanner.lastIndex <= text.length) {
    const found = scanner.exec(text);
    if (found === null) break;
    const start = found.index;
    const end = start + found[0].length;
    if (end === start) {
      scanner.lastIndex = start + 1;
      continue;
    }
    if (start > plainFrom) pieces.push({ text: text.slice(plainFrom, start), marked: false });
    pieces.push({ text: text.slice(start, end), marked: true });
    plainFrom = end;
  }
  if (plainFrom < text.length || pieces.length === 0) pieces.push({ text: text.slice(plainFrom), marked: false });
  return pieces;
}
