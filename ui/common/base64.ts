// Bytes from base64 text (standard alphabet, "=" padding): the form the native side sends received bytes
// in on the page's own transports. The engine's decoder where it has one, else ours.

const ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const PAD = 61; // "="

// Value of each base64 character by its code; -1 for every other code below 128.
const VALUES = new Int8Array(128).fill(-1);
for (let v = 0; v < ALPHABET.length; v++) VALUES[ALPHABET.charCodeAt(v)] = v;

function valueAt(text: string, at: number): number {
  const code = text.charCodeAt(at);
  return code < 128 ? VALUES[code] : -1;
}

/**
 * Our reading of padded base64 text: whole groups of four characters, "=" only to pad the last one.
 * Null for any other text.
 */
export function decodeBase64Portable(text: string): Uint8Array | null {
  if (text.length % 4 !== 0) return null;
  const padding = text.length === 0 ? 0 : (text.charCodeAt(text.length - 1) === PAD ? 1 : 0) + (text.charCodeAt(text.length - 2) === PAD ? 1 : 0);
  const bytes = new Uint8Array((text.length / 4) * 3 - padding);
  const whole = text.length - (padding === 0 ? 0 : 4);
  let out = 0;
  for (let at = 0; at < whole; at += 4) {
    const a = valueAt(text, at);
    const b = valueAt(text, at + 1);
    const c = valueAt(text, at + 2);
    const d = valueAt(text, at + 3);
    if ((a | b | c | d) < 0) return null;
    const group = (a << 18) | (b << 12) | (c << 6) | d;
    bytes[out++] = group >> 16;
    bytes[out++] = (group >> 8) & 0xff;
    bytes[out++] = group & 0xff;
  }
  if (padding === 0) return bytes;
  const a = valueAt(text, whole);
  const b = valueAt(text, whole + 1);
  const c = padding === 1 ? valueAt(text, whole + 2) : 0;
  if ((a | b | c) < 0) return null;
  const group = (a << 18) | (b << 12) | (c << 6);
  bytes[out++] = group >> 16;
  if (padding === 1) bytes[out] = (group >> 8) & 0xff;
  return bytes;
}

type FromBase64 = (text: string) => Uint8Array;
const engineDecoder = (Uint8Array as unknown as { fromBase64?: FromBase64 }).fromBase64?.bind(Uint8Array);

function decodeWithEngine(decode: FromBase64, text: string): Uint8Array | null {
  try {
    return decode(text);
  } catch {
    return null;
  }
}

/** The bytes of base64 text; null for a text that is not base64. */
export const decodeBase64: (text: string) => Uint8Array | null = engineDecoder
  ? (text) => decodeWithEngine(engineDecoder, text)
  : decodeBase64Portable;
