// What the input bar sends: typed text with a line ending, the bytes that
// typed hex digits spell, and the control bytes of Ctrl+C, Ctrl+D and Ctrl+Z;
// plus the history of sent texts.

import { bytesToHex, hexPairsToBytes } from "../../common/hex";
import { textToBytes, textWithinBytes } from "../bytes";
import type { Payload } from "../sender";

export interface LineEndingOption {
  /** Shown on the button: backslash notation written out as text. */
  label: string;
  value: string;
}

export const LINE_ENDING_OPTIONS: readonly LineEndingOption[] = [
  { label: "\\n", value: "\n" },
  { label: "\\r\\n", value: "\r\n" },
  { label: "\\r", value: "\r" },
  { label: "None", value: "" },
];

export const HISTORY_LIMIT = 50;

/** The button label of a line ending; "\n" for a value not in the list. */
export function lineEndingLabel(value: string): string {
  return LINE_ENDING_OPTIONS.find((o) => o.value === value)?.label ?? LINE_ENDING_OPTIONS[0].label;
}

/** The next line ending in cycle order; a value not in the list continues with the first. */
export function nextLineEnding(value: string): string {
  const at = LINE_ENDING_OPTIONS.findIndex((o) => o.value === value);
  return LINE_ENDING_OPTIONS[(at + 1) % LINE_ENDING_OPTIONS.length].value;
}

const HEX_INPUT_SEPARATORS = /[\s:]/g;

/**
 * What the hex mode sends: white space and colons are ignored; null unless a non-empty, even run of hex
 * digits is left.
 */
export function parseHexInput(text: string): number[] | null {
  const bytes = hexPairsToBytes(text, HEX_INPUT_SEPARATORS);
  return bytes === null || bytes.length === 0 ? null : [...bytes];
}

export type SendPlan = { kind: "nothing" } | { kind: "invalid" } | (Payload & { echo: string });

/** What Enter sends for the typed text: nothing for blank text; the echo is the text exactly as typed. */
export function planSend(text: string, hexMode: boolean, lineEnding: string): SendPlan {
  if (text.trim() === "") return { kind: "nothing" };
  if (hexMode) {
    const bytes = parseHexInput(text);
    return bytes === null ? { kind: "invalid" } : { kind: "bytes", bytes, echo: text };
  }
  return { kind: "text", data: text + lineEnding, echo: text };
}

/** What the field keeps of a send cut short, and whether Enter sends it as hex bytes. */
export interface UnsentRest {
  text: string;
  hexMode: boolean;
}

/**
 * What of a planned send is left for the field when the device took only its first `sent` bytes, such
 * that Enter sends exactly the bytes that did not go out. Typed text cut between two characters keeps
 * the characters after the cut, and Enter adds the line ending again. Any other rest is bytes that no
 * text typed in text mode sends (the rest of a character cut in two, the rest of a line ending after the
 * whole text went out, blanks that Enter would not send): the field keeps their hex, to be sent as
 * bytes. A hex send keeps its unsent bytes.
 */
export function unsentRest(plan: Payload & { echo: string }, sent: number): UnsentRest {
  if (plan.kind === "bytes") return { text: bytesToHex(plan.bytes.slice(sent)), hexMode: true };
  const whole = textWithinBytes(plan.echo, sent);
  const rest = plan.echo.slice(whole.length);
  // A blank rest would send nothing at Enter, its line ending included.
  if (textToBytes(whole).length === sent && rest.trim() !== "") return { text: rest, hexMode: false };
  return { text: bytesToHex(textToBytes(plan.data).subarray(sent)), hexMode: true };
}

export interface ControlKeySend {
  bytes: number[];
  echo: string;
}

const CONTROL_KEYS: Readonly<Record<string, ControlKeySend>> = {
  c: { bytes: [3], echo: "^C" },
  d: { bytes: [4], echo: "^D" },
  z: { bytes: [26], echo: "^Z" },
};

/** The control byte for Ctrl (not Cmd) with a lower-case c, d or z; null for any other key. */
export function controlKeySend(key: { ctrlKey: boolean; key: string }): ControlKeySend | null {
  if (!key.ctrlKey) return null;
  return Object.hasOwn(CONTROL_KEYS, key.key) ? CONTROL_KEYS[key.key] : null;
}

/** The history after a successful send: newest first, at most 50, duplicates kept. */
export function pushHistory(history: readonly string[], text: string): string[] {
  return [text, ...history].slice(0, HISTORY_LIMIT);
}

export interface HistoryStep {
  position: number;
  text: string;
}

/** ArrowUp: one entry older, stopping at the oldest; empty text when there is no history. */
export function historyOlder(history: readonly string[], position: number): HistoryStep {
  const next = Math.min(position + 1, history.length - 1);
  return { position: next, text: next >= 0 ? history[next] : "" };
}

/** ArrowDown: one entry newer; past the newest the position is -1 and the text empty. */
export function historyNewer(history: readonly string[], position: number): HistoryStep {
  const next = Math.max(position - 1, -1);
  return { position: next, text: next === -1 ? "" : history[next] };
}
