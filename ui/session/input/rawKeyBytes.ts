// The bytes a serial terminal sends for one key press in raw mode.

/** The parts of a keyboard event that decide what a key press sends. */
export interface RawKey {
  /** The key's name ("ArrowUp", "F5", "Enter") or the one character it types. */
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
}

const ESC = 27;

const NAMED_KEYS: Readonly<Record<string, readonly number[]>> = {
  Escape: [ESC],
  Tab: [9],
  Backspace: [127],
  Delete: [ESC, 91, 51, 126],
  ArrowUp: [ESC, 91, 65],
  ArrowDown: [ESC, 91, 66],
  ArrowRight: [ESC, 91, 67],
  ArrowLeft: [ESC, 91, 68],
  Home: [ESC, 91, 72],
  End: [ESC, 91, 70],
  PageUp: [ESC, 91, 53, 126],
  PageDown: [ESC, 91, 54, 126],
  F1: [ESC, 79, 80],
  F2: [ESC, 79, 81],
  F3: [ESC, 79, 82],
  F4: [ESC, 79, 83],
  F5: [ESC, 91, 49, 53, 126],
  F6: [ESC, 91, 49, 55, 126],
};

/** Enter sends the pane's line ending; with no line ending it still sends CR. */
function enterBytes(lineEnding: string): number[] {
  if (lineEnding === "\r\n") return [13, 10];
  if (lineEnding === "\n") return [10];
  return [13];
}

function isSurrogate(code: number): boolean {
  return code >= 0xd800 && code <= 0xdfff;
}

// Ctrl with @, A-Z, [, \, ], ^ or _ gives the control byte 0-31; Ctrl+2 gives 0.
function controlByte(text: string): number | null {
  if (text === "2") return 0;
  const upper = text.toUpperCase();
  // A character that upper-cases to several (ß -> SS) is no control key.
  if (upper.length !== 1) return null;
  const code = upper.charCodeAt(0);
  return code >= 64 && code <= 95 ? code - 64 : null;
}

/** The bytes one key press sends, or null when the key keeps its normal effect. */
export function rawKeyBytes(event: RawKey, lineEnding: string): number[] | null {
  const { key, ctrlKey, metaKey, altKey } = event;
  const oneChar = key.length === 1;
  if (ctrlKey && !metaKey && !altKey && oneChar) {
    const control = controlByte(key);
    if (control !== null) return [control];
  }
  if (key === "Enter") return enterBytes(lineEnding);
  const named = NAMED_KEYS[key];
  if (named) return [...named];
  if (oneChar && !ctrlKey && !metaKey && !altKey && !isSurrogate(key.charCodeAt(0))) {
    return Array.from(new TextEncoder().encode(key));
  }
  return null;
}
